#!/usr/bin/env python3
"""The stress rounds and the race hunt of tools/test, which sets up, builds
the named builds and hands over to this script:

  stress ROUNDS  CTest ROUNDS times in each build, at twice the jobs beside a
                 busy loop on each job, then every test that failed with its
                 count; each round's output is in Testing/Temporary/stress-N.log
  hunt N         every test labelled "threaded" exactly N times, split over
                 up to four processes of its own, JOBS processes at once
                 beside a busy loop each; a process whose output has not
                 grown for CTest's bound on the test is ended as hung; then
                 every test that failed or hung, with its counts; logs in
                 Testing/Temporary/hunt/

The hunt's tests are those CTest lists with the label "threaded"
(`ctest -L threaded -N` in a build folder). The label is declared beside the
tests: THREADED in orvane_test_folder, or orvane_threaded_suites after the
program's tests (cmake/Targets.cmake), by suite name. A test added to a
suite named there is labelled at once. A new suite whose tests start a
thread or a process is added there by name; whether it does shows in
  strace -f -e trace=clone,clone3,fork,vfork build/bin/PROGRAM --gtest_filter='SUITE.*'
against the same with --gtest_filter='-*'.
"""

import argparse
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The hunt's processes for one test; N runs are split over them as evenly as
# N allows, so that every test runs exactly N times.
PROCESSES = 4


class Interrupted(Exception):
    pass


class Started:
    """The process groups this script started, each a session of its own, so
    Ctrl-C reaches them only through here: an interrupt ends every one of
    them with all it started in turn, and so does the end of its first
    process. A signal that comes while a process starts waits until it is
    noted."""

    def __init__(self):
        self.groups = {}
        self.starting = False
        self.interrupted = False

    def interrupt(self, signum, frame):
        if self.starting:
            self.interrupted = True
        else:
            raise Interrupted()

    def start(self, command, **options):
        self.starting = True
        try:
            process = subprocess.Popen(command, start_new_session=True, **options)
            self.groups[process.pid] = process
        finally:
            self.starting = False
        if self.interrupted:
            raise Interrupted()
        return process

    def end(self, process):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
        self.groups.pop(process.pid, None)

    def end_all(self):
        for process in list(self.groups.values()):
            self.end(process)


def busy_load(started, jobs):
    """A busy loop on each of the cores the runs may take."""
    for _ in range(jobs):
        started.start([sys.executable, "-c", "while True: pass"])


class Build:
    """A build folder and the command its tests run under."""

    def __init__(self, mode, folder, run):
        self.mode = mode
        self.dir = folder
        self.run = shlex.split(run)

    def ctest(self, arguments, **options):
        return [*self.run, "ctest", *arguments], dict(cwd=self.dir, **options)


def stress(started, builds, rounds, regex, jobs):
    failed = []
    busy_load(started, jobs)
    for build in builds:
        logs = os.path.join(build.dir, "Testing", "Temporary")
        os.makedirs(logs, exist_ok=True)
        last_failed = os.path.join(logs, "LastTestsFailed.log")
        for round in range(1, rounds + 1):
            if os.path.exists(last_failed):
                os.remove(last_failed)
            log_path = os.path.join(logs, f"stress-{round}.log")
            arguments = ["--output-on-failure", "-j", str(2 * jobs), "--timeout", "600"]
            if regex is not None:
                arguments += ["-R", regex]
            with open(log_path, "wb") as log:
                command, options = build.ctest(arguments, stdout=log, stderr=subprocess.STDOUT)
                process = started.start(command, **options)
                process.wait()
                started.end(process)
            with open(log_path, errors="replace") as log:
                summary = [line.rstrip("\n") for line in log if re.search("tests passed|No tests were found", line)]
            print(f"{build.mode} {round}: " + ("\n".join(summary) or "no summary"), flush=True)
            if os.path.exists(last_failed):
                with open(last_failed) as names:
                    failed += [f"{build.mode} {line.rstrip().split(':', 1)[1]}" for line in names if ":" in line]
    print("Failed at least once (count, build, test):")
    counts = {}
    for line in failed:
        counts[line] = counts.get(line, 0) + 1
    for line, count in sorted(counts.items(), key=lambda item: (-item[1], item[0])):
        print(f"{count:7d} {line}")


class HuntTest:
    def __init__(self, program, name, bound):
        self.program = program
        self.name = name
        self.bound = bound
        self.passed = self.failed = self.hung = 0


def threaded_tests(build, regex):
    """The build's tests labelled threaded, whose "program.test" the regex
    finds; each with CTest's bound on it as the bound on a process of the
    hunt that makes no progress."""
    command, options = build.ctest(["--show-only=json-v1", "-L", "^threaded$"], capture_output=True, check=True)
    listed = json.loads(subprocess.run(command, **options).stdout)
    tests = []
    for test in listed.get("tests", []):
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        filters = [a.split("=", 1)[1] for a in test["command"][1:] if a.startswith("--gtest_filter=")]
        program = test["command"][0]
        if properties.get("DISABLED") or not filters or "DISABLED_" in filters[0] or not os.access(program, os.X_OK):
            continue
        if regex is not None and not re.search(regex, f"{os.path.basename(program)}.{filters[0]}"):
            continue
        tests.append(HuntTest(program, filters[0], float(properties.get("TIMEOUT", 600))))
    return tests


class HuntProcess:
    """One process of the hunt: a test repeated in a state of its own (its
    home, data and temporary folders, its current folder)."""

    def __init__(self, test, repeats, log_path):
        self.test = test
        self.repeats = repeats
        self.log_path = log_path

    def start(self, started, build, scratch):
        self.state = tempfile.mkdtemp(dir=scratch)
        env = dict(os.environ, HOME=self.state, XDG_DATA_HOME=self.state, TMPDIR=self.state,
                   QT_QPA_PLATFORM="offscreen")
        command = [*build.run, self.test.program, f"--gtest_filter={self.test.name}",
                   f"--gtest_repeat={self.repeats}"]
        with open(self.log_path, "wb") as log:
            self.process = started.start(command, cwd=self.state, env=env, stdout=log, stderr=subprocess.STDOUT)
        self.size = -1
        self.changed = time.monotonic()
        self.is_hung = False

    def done(self, started):
        """Whether the process has ended, ending it with its children when
        its output has not grown for the test's bound."""
        if self.process.poll() is not None:
            return True
        size = os.path.getsize(self.log_path)
        now = time.monotonic()
        if size != self.size:
            self.size = size
            self.changed = now
        elif now - self.changed >= self.test.bound:
            self.is_hung = True
            started.end(self.process)
            return True
        return False

    def count(self, started):
        started.end(self.process)
        with open(self.log_path, errors="replace") as log:
            text = log.read()
        passed = text.count(f"[       OK ] {self.test.name} (")
        failed = text.count(f"[  FAILED  ] {self.test.name} (")
        if not self.is_hung and self.process.returncode != 0 and failed == 0:
            failed = 1  # ended by a signal or an exit of its own
        self.test.passed += passed
        self.test.failed += failed
        self.test.hung += int(self.is_hung)
        if failed == 0 and not self.is_hung:
            os.remove(self.log_path)
        shutil.rmtree(self.state, ignore_errors=True)


def split(runs):
    processes = min(PROCESSES, runs)
    each, left = divmod(runs, processes)
    return [each + (1 if i < left else 0) for i in range(processes)]


def hunt(started, builds, runs, regex, jobs, scratch):
    found = [(build, threaded_tests(build, regex)) for build in builds]
    busy_load(started, jobs)
    summary = []
    for build, tests in found:
        print(f"hunt {build.mode}: {len(tests)} tests labelled threaded, {runs} runs each", flush=True)
        logs = os.path.join(build.dir, "Testing", "Temporary", "hunt")
        shutil.rmtree(logs, ignore_errors=True)
        os.makedirs(logs)
        waiting = []
        for test in tests:
            stem = os.path.join(logs, f"{os.path.basename(test.program)}.{test.name.replace('/', '_')}")
            waiting += [HuntProcess(test, repeats, f"{stem}.{i}.log") for i, repeats in enumerate(split(runs), 1)]
        waiting.reverse()
        running = []
        while waiting or running:
            while waiting and len(running) < jobs:
                process = waiting.pop()
                process.start(started, build, scratch)
                running.append(process)
            time.sleep(0.2)
            for process in [p for p in running if p.done(started)]:
                process.count(started)
                running.remove(process)
        summary += [(t.failed, t.hung, t.passed + t.failed, build.mode, os.path.basename(t.program), t.name)
                    for t in tests]
    print("Failed or hung (failed runs, hung processes, runs, build, program test); logs in Testing/Temporary/hunt/:")
    for row in sorted((r for r in summary if r[0] > 0 or r[1] > 0), key=lambda r: (-r[0], -r[1])):
        print(*row)
    print(f"total: {sum(r[2] for r in summary)} runs, {sum(r[0] for r in summary)} failed, "
          f"{sum(r[1] for r in summary)} hung")


def positive(text):
    if not re.fullmatch("[1-9][0-9]*", text):
        raise argparse.ArgumentTypeError(f"not a positive number: {text}")
    return int(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=["stress", "hunt"])
    parser.add_argument("count", type=positive, help="rounds of the stress, runs of each test of the hunt")
    parser.add_argument("-R", dest="regex", help="the stress's CTest -R; the hunt's tests whose program.test it finds")
    parser.add_argument("-j", dest="jobs", type=positive, default=os.cpu_count())
    parser.add_argument("--build", nargs=3, action="append", required=True, metavar=("MODE", "DIR", "RUN"),
                        help="a build to run, in order, and the command its tests run under (may be empty)")
    options = parser.parse_args()
    builds = [Build(*b) for b in options.build]

    started = Started()
    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, started.interrupt)
    scratch = tempfile.mkdtemp()
    try:
        if options.what == "stress":
            stress(started, builds, options.count, options.regex, options.jobs)
        else:
            hunt(started, builds, options.count, options.regex, options.jobs, scratch)
    except Interrupted:
        return 1
    finally:
        for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(signum, signal.SIG_IGN)
        started.end_all()
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
