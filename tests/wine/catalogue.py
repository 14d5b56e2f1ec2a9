"""The release catalogue as the tool must know it, in its order: the one
statement of it that the Wine suites check against."""

RELEASES = [('2006.5', 210), ('7.2', 240), ('7.3', 250), ('7.3.2', 260),
            ('8.0', 270), ('8.2', 280), ('8.4', 300), ('8.6', 320)]
LABELS = [label for label, _ in RELEASES]
CODES = [code for _, code in RELEASES]
# The labels as the tool's messages list them.
LABEL_LIST = ', '.join(LABELS)

# Each release's record: its key below HKLM and its values, in the order the
# report gives them, with {} standing for the code.
KEY_PATH = 'SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS{}\\Destinations'
VALUE_NAMES = ['APRSYS{}_ENGXEQ', 'APRSYS{}_ENG', 'APRSYS{}_GUI', 'ASPENPLUS{}_GUIFORMS']
