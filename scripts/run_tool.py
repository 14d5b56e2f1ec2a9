#!/usr/bin/env python3
"""Starts Tallisk.exe under Wine against a sample registry that holds sound
and broken Aspen Plus records.

With an X display of the caller's (DISPLAY set and reachable) the dialog
opens there and this waits until it is closed. Without one it runs on Xvfb,
presses Check with "Check All" selected, saves a screenshot to
build/artifacts/run.png, prints the report and closes the dialog.
"""

import os
import subprocess
import sys
import time

import waits
from wine_session import BUILD, WineSession, bin32, bin64, wow64_problem

sys.path.insert(0, str(BUILD.parent / 'tests' / 'wine' / 'driver'))
from driver_client import COPY, Driver  # noqa: E402

CAPTION = 'Verrin Systems - Tallisk'
SAMPLE_ROOT = BUILD / 'sample-root'
SCREENSHOT = BUILD / 'artifacts' / 'run.png'


def host_display_usable():
    if not os.environ.get('DISPLAY'):
        return False
    probe = waits.run(['xdotool', 'getdisplaygeometry'], 30, capture_output=True)
    return probe.returncode == 0


def xdotool(session, *args):
    return waits.run(['xdotool', *args], 30, env=session.env, capture_output=True, text=True)


def wait_for_dialog(session, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = xdotool(session, 'search', '--onlyvisible', '--name', CAPTION)
        if found.returncode == 0 and found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.3)
    raise SystemExit(f'run: the dialog "{CAPTION}" did not appear within {timeout} s')


def wait_for_report(session, timeout=60):
    """Until Check has run: Copy is enabled once the report is in the box
    (on a busy machine that can take a while after the key press)."""
    driver = Driver(session, bin64('dialog_driver.exe'), CAPTION)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        controls = driver.state()['controls']
        if any(control['id'] == COPY and control['enabled'] for control in controls):
            return
        time.sleep(0.3)
    raise SystemExit(f'run: Check All gave no report within {timeout} s')


def main():
    host = host_display_usable()
    session = WineSession(name='try', display='host' if host else True)
    session.start()
    try:
        SAMPLE_ROOT.mkdir(parents=True, exist_ok=True)
        applied = session.run(bin64('tallisk-fixture.exe'), 'apply-sample', session.winpath(SAMPLE_ROOT),
                              timeout=60)
        if applied.returncode != 0:
            raise SystemExit('run: could not write the sample registry:\n' + applied.transcript())

        exe = bin32('Tallisk.exe')
        problem = wow64_problem()
        if problem:
            print(f'run: the 32-bit exe cannot start here ({problem}); showing the 64-bit build instead')
            exe = bin64('Tallisk.exe')
        print(f'run: starting {exe.relative_to(BUILD.parent)}')
        dialog = session.popen(exe)

        if host:
            print('run: close the dialog (Escape or its close button) to end')
            dialog.wait()
            return 0

        window = wait_for_dialog(session)
        # Alt+H is the Check button's mnemonic; Check All is selected at start.
        xdotool(session, 'windowfocus', '--sync', window)
        xdotool(session, 'key', '--window', window, 'alt+h')
        wait_for_report(session)
        SCREENSHOT.parent.mkdir(parents=True, exist_ok=True)
        session.screenshot(SCREENSHOT)
        print(f'run: screenshot of the dialog after Check All: {SCREENSHOT}')

        console = bin64('tallisk-check.exe')
        if console.exists():
            report = session.run(console, timeout=60)
            print('run: the same report, as the console companion prints it:\n')
            sys.stdout.write(report.stdout.decode('utf-8', 'replace').replace('\r\n', '\n'))

        xdotool(session, 'key', '--window', window, 'Escape')
        try:
            dialog.wait(timeout=15)
        except subprocess.TimeoutExpired:
            waits.end(dialog)
        return 0
    finally:
        session.stop()


if __name__ == '__main__':
    sys.exit(main())
