#!/usr/bin/env python3
"""Sends one RFC 3161 time-stamp query to an authority over HTTP, as
osslsigncode sends its own, so that release.sh knows the authority answers
before it spends minutes on a build.

    time_stamp_probe.py URL QUERY REPLY

QUERY is a file made by `openssl ts -query`; the authority's answer is
written to REPLY, for `openssl ts -reply` to read whether it was granted.
Exits 0 when an answer came back as a time-stamp reply, otherwise 1 with one
line on standard error saying what happened instead.
"""

import http.client
import sys
import urllib.error
import urllib.parse
import urllib.request

# Long enough for a public authority under load, short enough that a URL
# nobody answers is known well before a build would have ended.
SECONDS = 30


def main(url, query_file, reply_file):
    with open(query_file, 'rb') as query:
        query_bytes = query.read()
    try:
        # An authority is a web service; urllib would also read a file: URL.
        if urllib.parse.urlsplit(url).scheme.lower() not in ('http', 'https'):
            return 'not an http or https URL'
        request = urllib.request.Request(url, data=query_bytes,
                                         headers={'Content-Type': 'application/timestamp-query'})
        with urllib.request.urlopen(request, timeout=SECONDS) as answer:
            kind = answer.headers.get_content_type()
            body = answer.read()
    except urllib.error.HTTPError as error:
        return f'HTTP status {error.code}'
    except urllib.error.URLError as error:
        return str(error.reason)
    except (OSError, ValueError, http.client.HTTPException) as error:
        return str(error) or type(error).__name__
    if kind != 'application/timestamp-reply':
        return f'the answer is {kind}, not a time-stamp reply'
    with open(reply_file, 'wb') as reply:
        reply.write(body)
    return None


if __name__ == '__main__':
    if len(sys.argv) != 4:
        print('usage: time_stamp_probe.py URL QUERY REPLY', file=sys.stderr)
        sys.exit(2)
    problem = main(*sys.argv[1:])
    if problem:
        print(' '.join(str(problem).split()), file=sys.stderr)
        sys.exit(1)
