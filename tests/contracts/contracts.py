#!/usr/bin/python3
"""Holds tallisk-check's JSON and JUnit output to the contracts they are
published under: docs/tallisk-check.schema.json (JSON Schema draft 2020-12,
checked with Debian's python3-jsonschema, the schema itself against its
metaschema) and tests/contracts/junit.xsd (checked with xmllint).

As a module, for the test suites:

    document = contracts.json_document(stdout_bytes)   # parsed, or AssertionError
    contracts.check_junit(xml_bytes)

As a program (Debian's /usr/bin/python3 sees python3-jsonschema whatever
Python runs the tests):

    contracts.py json FILE...     # every FILE validates, or exit 1
    contracts.py junit FILE...
    contracts.py folder DIR       # every *.json and *.xml in DIR; none is a failure
"""

import json
import subprocess
import sys
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
JSON_SCHEMA = REPO / 'docs' / 'tallisk-check.schema.json'
JUNIT_SCHEMA = Path(__file__).resolve().parent / 'junit.xsd'
DEBIAN_PYTHON = '/usr/bin/python3'


def json_problems(documents):
    """What is wrong with each document (bytes), as text; empty when all hold."""
    from jsonschema import Draft202012Validator
    schema = json.loads(JSON_SCHEMA.read_text())
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)
    problems = []
    for name, data in documents:
        try:
            document = json.loads(data)
        except ValueError as error:
            problems.append(f'{name}: not JSON: {error}')
            continue
        for error in validator.iter_errors(document):
            problems.append(f'{name}: {"/".join(map(str, error.absolute_path)) or "(document)"}: {error.message}')
    return problems


def _validate_json_in_debian_python(data):
    with tempfile.NamedTemporaryFile(suffix='.json') as file:
        file.write(data)
        file.flush()
        result = subprocess.run([DEBIAN_PYTHON, __file__, 'json', file.name], capture_output=True, timeout=120)
    if result.returncode != 0:
        raise AssertionError('JSON does not follow docs/tallisk-check.schema.json:\n'
                             + result.stdout.decode(errors='replace') + result.stderr.decode(errors='replace'))


def json_document(data):
    """The document tallisk-check wrote (bytes), parsed once it validates."""
    _validate_json_in_debian_python(data)
    return json.loads(data)


def junit_problems(path):
    result = subprocess.run(['xmllint', '--noout', '--schema', str(JUNIT_SCHEMA), str(path)],
                            capture_output=True, timeout=120)
    return [] if result.returncode == 0 else [result.stderr.decode(errors='replace').strip()]


def check_junit(data):
    """JUnit XML (bytes) that follows tests/contracts/junit.xsd, or AssertionError."""
    with tempfile.NamedTemporaryFile(suffix='.xml') as file:
        file.write(data)
        file.flush()
        problems = junit_problems(file.name)
    if problems:
        raise AssertionError('JUnit XML does not follow tests/contracts/junit.xsd:\n' + '\n'.join(problems))


def main(argv):
    kind, paths = argv[1], [Path(p) for p in argv[2:]]
    if kind == 'folder':
        [folder] = paths
        json_paths, junit_paths = sorted(folder.glob('*.json')), sorted(folder.glob('*.xml'))
        if not json_paths or not junit_paths:
            print(f'{folder}: no JSON or no JUnit documents to validate', file=sys.stderr)
            return 1
    else:
        json_paths, junit_paths = (paths, []) if kind == 'json' else ([], paths)
    problems = json_problems([(str(p), p.read_bytes()) for p in json_paths]) if json_paths else []
    for path in junit_paths:
        problems += junit_problems(path)
    for problem in problems:
        print(problem)
    if not problems:
        print(f'{len(json_paths)} JSON and {len(junit_paths)} JUnit documents follow their schemas')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
