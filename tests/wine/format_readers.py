#!/usr/bin/python3
"""Reads tallisk-check's prometheus and junit output with the Debian tools a
fleet's engines stand for, and prints what they read as JSON.

Run with Debian's own /usr/bin/python3, which sees python3-prometheus-client
and python3-junitparser whatever Python runs the tests:

    format_readers.py prometheus < metrics.prom
    format_readers.py junit report.xml
"""

import json
import sys


def read_prometheus(text):
    from prometheus_client.parser import text_string_to_metric_families
    families = {}
    for family in text_string_to_metric_families(text):
        families[family.name] = {
            'type': family.type,
            'help': family.documentation,
            'samples': [[sample.name, sample.labels, sample.value] for sample in family.samples],
        }
    return families


def read_junit(path):
    from junitparser import JUnitXml, TestSuite
    document = JUnitXml.fromfile(path)
    suites = [document] if isinstance(document, TestSuite) else list(document)
    read = []
    for suite in suites:
        cases = []
        for case in suite:
            results = [{'tag': result._tag, 'type': result.type, 'message': result.message, 'text': result.text}
                       for result in case.result]
            cases.append({'classname': case.classname, 'name': case.name, 'results': results})
        read.append({'name': suite.name, 'hostname': suite.hostname, 'timestamp': suite.timestamp,
                     'tests': suite.tests, 'failures': suite.failures, 'errors': suite.errors, 'cases': cases})
    return read


def main():
    if sys.argv[1] == 'prometheus':
        read = read_prometheus(sys.stdin.buffer.read().decode('utf-8'))
    else:
        read = read_junit(sys.argv[2])
    json.dump(read, sys.stdout)


if __name__ == '__main__':
    main()
