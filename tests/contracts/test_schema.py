#!/usr/bin/python3
"""docs/tallisk-check.schema.json against documents whose fields contradict
each other: each is rejected, and by the one rule it breaks (the rule's
title), so that a rule which stopped working cannot hide behind another.
Beside them, consistent documents of every kind a run can write are
accepted, so that no rule is stricter than the program; the program's own
documents are validated where it writes them (the outcome table's ctest
step, the Wine suites).

Run with Debian's /usr/bin/python3, which sees python3-jsonschema.
"""

import copy
import json
import unittest
from pathlib import Path

from jsonschema import Draft202012Validator

SCHEMA = json.loads((Path(__file__).resolve().parents[2] / 'docs' / 'tallisk-check.schema.json').read_text())

KEY = 'SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS{}\\Destinations'
TEMPLATES = ('APRSYS{}_ENGXEQ', 'APRSYS{}_ENG', 'APRSYS{}_GUI', 'ASPENPLUS{}_GUIFORMS')


def ok_value(name):
    return {'name': name, 'state': 'ok', 'path': 'C:\\Aspen\\' + name, 'detail': None}


def present(label='7.2', code=240):
    return {'label': label, 'code': code, 'keyPath': KEY.format(code), 'keyOpened': True, 'installed': True,
            'record': 'present', 'problems': False,
            'values': [ok_value(template.format(code)) for template in TEMPLATES]}


def not_opened(record, label='8.6', code=320, error=None):
    release = present(label, code)
    release.update(keyOpened=False, installed=False, record=record, problems=True,
                   values=[{'name': value['name'], 'state': 'not found', 'path': None,
                            'detail': 'key unreadable' if record == 'unreadable' else 'key missing'}
                           for value in release['values']])
    if error is not None:
        release['error'] = error
    return release


def document(verdict='ok', releases=None, record_list=None, unknown=()):
    releases = [present()] if releases is None else releases
    return {'schema': 5, 'tool': {'name': 'tallisk-check', 'version': '1.3.0.0'}, 'computer': 'PC1',
            'checkedAt': '2026-12-16T05:22:44Z', 'timeoutSeconds': 8, 'verdict': verdict,
            'problems': any(release['problems'] for release in releases), 'releases': releases,
            'recordList': record_list or {'state': 'listed'},
            'unknownRecords': [{'code': code, 'view': 32, 'keyPath': KEY.format(code)} for code in unknown]}


def timed_out(value):
    value.update(state='not checked', detail='timed out')


def broken(value, state='not a directory', detail='missing', error=3):
    value.update(state=state, detail=detail, error=error)


# Documents a run writes: each must be accepted.
CONSISTENT = {
    'every release sound': document(),
    'no release installed': document(releases=[]),
    'a release with a folder missing': document('problem', [present()]),
    'an absent, an incomplete and a 64-bit view only record': document('problem', [
        not_opened('absent', '7.3', 250), not_opened('incomplete', '8.4', 300), not_opened('64-bit view only')]),
    'an unreadable record': document('problem', [not_opened('unreadable', error=5)]),
    'a folder named with a control character': document('problem', [present()]),
    'an unknown record': document('not checked', unknown=[390]),
    'a record list that could not be read': document('not checked', record_list={'state': 'unreadable', 'error': 5, 'view': 64}),
    'a folder without an answer': document('not checked'),
    'a folder helper that did not start': document('not checked'),
    'every helper place taken': document('not checked'),
    'named releases, the list not read': document(record_list={'state': 'not read'}),
    'a path stored with a lone surrogate': document(),
    'a later release added with --release': document(releases=[present('V12.1', 390), present('2006.5', 210)]),
}
_problem = CONSISTENT['a release with a folder missing']['releases'][0]
broken(_problem['values'][2])
_problem['problems'] = True
CONSISTENT['a release with a folder missing']['problems'] = True
_invalid = CONSISTENT['a folder named with a control character']
broken(_invalid['releases'][0]['values'][1], detail='invalid name', error=123)
_invalid['releases'][0]['problems'] = _invalid['problems'] = True
CONSISTENT['a path stored with a lone surrogate']['releases'][0]['values'][3].update(
    path='C:\\A\ufffd', pathAltered=True)
timed_out(CONSISTENT['a folder without an answer']['releases'][0]['values'][1])
timed_out(CONSISTENT['every helper place taken']['releases'][0]['values'][2])
CONSISTENT['every helper place taken']['releases'][0]['values'][2]['detail'] = 'too many helpers'
CONSISTENT['a folder helper that did not start']['releases'][0]['values'][0].update(
    state='not checked', detail='helper not started', error=2)


def with_value(state, detail, path='D:\\x', **extra):
    def change(doc):
        doc['releases'][0]['values'][0].update(state=state, detail=detail, path=path, **extra)
    return change


def setting(*path_and_value):
    """A change that sets one field, given by its path, to a value."""
    *path, field, value = path_and_value

    def change(doc):
        target = doc
        for key in path:
            target = target[key]
        target[field] = value
    return change


def both(*changes):
    def change(doc):
        for each in changes:
            each(doc)
    return change


VERDICT = 'the verdict is problem exactly when a release has a problem'
PROBLEMS = 'problems is true exactly when a release\'s problems is'
OK_VERDICT = 'an ok verdict leaves nothing unchecked'
NOT_CHECKED_VERDICT = 'a not checked verdict names what was not checked'
RECORD_LIST = 'a record list that could not be read names its error and the view it failed in'
NOT_READ = 'a record list not read finds no unknown records'
CODE = 'a record code of 1 to 99999'
LABEL = 'a label of 1 to 16 of 0-9 A-Z a-z . _ -'
FOUR_VALUES = 'four values, one per value-name template'
KEY_OPENED = 'installed and a present record are the key that opened'
RECORD_ERROR = 'an error comes with an unreadable record, and only with it'
NOTHING_READ = 'a key that did not open gives nothing to read'
RELEASE_PROBLEMS = ('problems is true exactly when the key did not open or a value is not found or not a '
                    'directory')
UNREADABLE_VALUES = 'the values of an unreadable record, and only of one, say that it would not open'
NOT_FOUND = 'a value not found is one that could not be read as a string'
NOT_A_DIRECTORY = 'a value that is not a directory is a text that names no folder'
NOT_CHECKED_VALUE = 'a value not checked is a folder query without an answer'

# (what contradicts what, the consistent document it starts from, the
# change, the rule it breaks)
CONTRADICTIONS = [
    ('verdict ok with problems true', 'a release with a folder missing', setting('verdict', 'ok'), VERDICT),
    ('verdict problem with problems false', 'every release sound', setting('verdict', 'problem'), VERDICT),
    ('problems true with no release that has one', 'every release sound',
     both(setting('problems', True), setting('verdict', 'problem')), PROBLEMS),
    ('problems false over a release that has one', 'a release with a folder missing',
     both(setting('problems', False), setting('verdict', 'not checked'), setting('unknownRecords', [
         {'code': 390, 'view': 32, 'keyPath': KEY.format(390)}])), PROBLEMS),
    ('verdict ok with an unknown record', 'an unknown record', setting('verdict', 'ok'), OK_VERDICT),
    ('verdict ok over an unreadable record list', 'a record list that could not be read', setting('verdict', 'ok'),
     OK_VERDICT),
    ('verdict ok over a value not checked', 'a folder without an answer', setting('verdict', 'ok'), OK_VERDICT),
    ('verdict not checked with everything checked', 'every release sound', setting('verdict', 'not checked'),
     NOT_CHECKED_VERDICT),
    ('unknown records while the record list is not read', 'named releases, the list not read',
     both(setting('verdict', 'not checked'), setting('unknownRecords', [
         {'code': 390, 'view': 64, 'keyPath': KEY.format(390)}])), NOT_READ),
    ('record present with installed false', 'every release sound', setting('releases', 0, 'installed', False),
     KEY_OPENED),
    ('record present with keyOpened false', 'an absent, an incomplete and a 64-bit view only record',
     setting('releases', 0, 'record', 'present'), KEY_OPENED),
    ('record incomplete with keyOpened true', 'every release sound', setting('releases', 0, 'record', 'incomplete'),
     KEY_OPENED),
    ('record unreadable without error', 'an unreadable record', lambda doc: doc['releases'][0].pop('error'),
     RECORD_ERROR),
    ('an error beside an absent record', 'an absent, an incomplete and a 64-bit view only record',
     setting('releases', 0, 'error', 5), RECORD_ERROR),
    ('a value ok below a key that did not open', 'an absent, an incomplete and a 64-bit view only record',
     setting('releases', 0, 'values', 0, ok_value('APRSYS250_ENGXEQ')), NOTHING_READ),
    ('key missing below a key that opened', 'a release with a folder missing',
     with_value('not found', 'key missing', path=None), NOTHING_READ),
    ('key unreadable below a key that opened', 'a release with a folder missing',
     with_value('not found', 'key unreadable', path=None), UNREADABLE_VALUES),
    ('key unreadable below an absent record', 'an absent, an incomplete and a 64-bit view only record',
     setting('releases', 0, 'values', 1, 'detail', 'key unreadable'), UNREADABLE_VALUES),
    ('key missing below an unreadable record', 'an unreadable record',
     setting('releases', 0, 'values', 3, 'detail', 'key missing'), UNREADABLE_VALUES),
    ('a wrong type below a key that did not open', 'an absent, an incomplete and a 64-bit view only record',
     setting('releases', 0, 'values', 0, 'detail', 'value missing'), NOTHING_READ),
    ('a record list error without its view', 'a record list that could not be read',
     lambda doc: doc['recordList'].pop('view'), RECORD_LIST),
    ('a record list error in a view of 16 bits', 'a record list that could not be read',
     setting('recordList', 'view', 16), RECORD_LIST),
    ('problems false over a "not a directory" value', 'a release with a folder missing',
     both(setting('releases', 0, 'problems', False), setting('problems', False), setting('verdict', 'ok')),
     RELEASE_PROBLEMS),
    ('problems false below a key that did not open', 'an unreadable record',
     both(setting('releases', 0, 'problems', False), setting('problems', False), setting('verdict', 'not checked'),
          setting('unknownRecords', [{'code': 390, 'view': 32, 'keyPath': KEY.format(390)}])), RELEASE_PROBLEMS),
    ('problems true with every value ok', 'every release sound',
     both(setting('releases', 0, 'problems', True), setting('problems', True), setting('verdict', 'problem')),
     RELEASE_PROBLEMS),
    ('code 0', 'every release sound', setting('releases', 0, 'code', 0), CODE),
    ('code -5', 'every release sound', setting('releases', 0, 'code', -5), CODE),
    ('an unknown record\'s code 100000', 'an unknown record', setting('unknownRecords', 0, 'code', 100000), CODE),
    ('timeoutSeconds 5000', 'every release sound', setting('timeoutSeconds', 5000),
     'a deadline of 1 to 3600 seconds'),
    ('timeoutSeconds 0', 'every release sound', setting('timeoutSeconds', 0), 'a deadline of 1 to 3600 seconds'),
    ('an empty label', 'every release sound', setting('releases', 0, 'label', ''), LABEL),
    ('a label of 17 characters', 'every release sound', setting('releases', 0, 'label', '12345678901234567'), LABEL),
    ('a label with a space', 'every release sound', setting('releases', 0, 'label', ' 8.6'), LABEL),
    ('a release with no values', 'every release sound', setting('releases', 0, 'values', []), FOUR_VALUES),
    ('a release with 9 values', 'every release sound',
     lambda doc: doc['releases'][0]['values'].extend(copy.deepcopy(doc['releases'][0]['values'][:1]) * 5),
     FOUR_VALUES),
    ('an ok value with a detail', 'every release sound', with_value('ok', 'missing'), 'an ok value has no detail'),
    ('not found with a path', 'a release with a folder missing', with_value('not found', 'value missing'),
     NOT_FOUND),
    ('not found for a folder\'s reason', 'a release with a folder missing', with_value('not found', 'is a file',
                                                                                     path=None), NOT_FOUND),
    ('not a directory for a reading\'s reason', 'a release with a folder missing',
     with_value('not a directory', 'value missing'), NOT_A_DIRECTORY),
    ('not a directory with no detail', 'a release with a folder missing', with_value('not a directory', None),
     NOT_A_DIRECTORY),
    ('not checked for a folder\'s reason', 'a folder without an answer', with_value('not checked', 'missing'),
     NOT_CHECKED_VALUE),
    ('a type without a wrong type', 'a release with a folder missing',
     with_value('not found', 'value missing', path=None, type='REG_SZ'),
     'a stored type comes with a wrong type, and only with it'),
    ('an altered path that is null', 'a release with a folder missing',
     with_value('not found', 'value missing', path=None, pathAltered=True), 'only a path can be altered'),
    ('a helper not started without its error', 'a folder helper that did not start',
     lambda doc: doc['releases'][0]['values'][0].pop('error'), 'a helper that did not start names its error'),
]


def follow(ref):
    assert ref.startswith('#/'), ref
    node = SCHEMA
    for key in ref[2:].split('/'):
        node = node[key]
    return node


def rule_of(error):
    """The title of the innermost titled schema on the error's schema path:
    the rule the document broke. Some jsonschema versions name a $ref on
    that path, others step through it unnamed."""
    node, title = SCHEMA, None
    for key in error.absolute_schema_path:
        if key == '$ref' or (key not in node and '$ref' in node):
            node = follow(node['$ref'])
            title = node.get('title', title)
            if key == '$ref':
                continue
        node = node[key]
        if isinstance(node, dict):
            title = node.get('title', title)
    return title


class Schema(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        Draft202012Validator.check_schema(SCHEMA)
        cls.validator = Draft202012Validator(SCHEMA)

    def broken_rules(self, doc):
        return sorted({rule_of(error) for error in self.validator.iter_errors(doc)}, key=str)

    def test_consistent_documents_are_accepted(self):
        for name, doc in CONSISTENT.items():
            with self.subTest(document=name):
                self.assertEqual(self.broken_rules(doc), [])

    def test_each_contradiction_is_rejected_by_its_rule(self):
        for name, start, change, rule in CONTRADICTIONS:
            with self.subTest(contradiction=name):
                doc = copy.deepcopy(CONSISTENT[start])
                change(doc)
                self.assertEqual(self.broken_rules(doc), [rule])

    def test_every_rule_has_a_contradiction(self):
        titled = set()

        def walk(node):
            if isinstance(node, dict):
                if 'title' in node and node is not SCHEMA:
                    titled.add(node['title'])
                for each in node.values():
                    walk(each)
            elif isinstance(node, list):
                for each in node:
                    walk(each)
        walk(SCHEMA)
        self.assertEqual(titled - {rule for *_, rule in CONTRADICTIONS}, set())


if __name__ == '__main__':
    unittest.main()
