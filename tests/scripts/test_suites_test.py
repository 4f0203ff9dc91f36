#!/usr/bin/env python3
"""cmake/TestSuites.cmake on the listing of a stand-in test program: one test per suite, typed
and parameterised suites with their comments, a suite of one case and the suites kept apart
run one case per test, a case turned off is not run, and a program that cannot list its cases
stops the discovery."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

CMAKE, SCRIPT = sys.argv.pop(1), sys.argv.pop(1)

LISTING = """Running main() from a test main
Rows.
  KeepsOrder
  SortsByKey
Typed/Numbers/0.  # TypeParam = int
  Adds
  Subtracts
Backends/Draws.
  NeverTwice/File  # GetParam() = File
  NeverTwice/Server  # GetParam() = Server
Lonely.
  OnlyCase
Registry.
  TakesTheKeyAway
  FindsTheKey
  DISABLED_WaitsForAMend
"""


class TestSuites(unittest.TestCase):
    def discover(self, rc=0, apart='Registry', environment='A=1;B=2'):
        with tempfile.TemporaryDirectory() as folder:
            program = os.path.join(folder, 'fake_tests')
            with open(program, 'w') as f:
                f.write("#!/bin/sh\ncat <<'EOF'\n" + LISTING + "EOF\nexit %d\n" % rc)
            os.chmod(program, 0o755)
            out = os.path.join(folder, 'tests.cmake')
            driver = os.path.join(folder, 'driver.cmake')
            with open(driver, 'w') as f:
                f.write(f'include([==[{SCRIPT}]==])\n'
                        f'valdo_write_suite_tests(PROGRAM [==[{program}]==] NAME fake_tests '
                        f'WORKING_DIRECTORY [==[{folder}]==] CASE_TIMEOUT 120 FIXTURE server '
                        f'ENVIRONMENT [==[{environment}]==] ONE_PROCESS_PER_CASE [==[{apart}]==] '
                        f'OUT [==[{out}]==])\n')
            done = subprocess.run([CMAKE, '-P', driver], capture_output=True, text=True)
            text = ''
            if os.path.exists(out):
                with open(out) as f:
                    text = f.read()
        return done, text

    @staticmethod
    def added(text):
        """name -> (filter, properties text)"""
        added = re.findall(r'add_test\(\[==\[(.*?)\]==\] \[==\[.*?\]==\] \[==\[--gtest_filter=(.*?)\]==\]\)', text)
        props = dict(re.findall(r'set_tests_properties\(\[==\[(.*?)\]==\] PROPERTIES(.*)\)', text))
        return {name: (filt, props[name]) for name, filt in added}

    def test_one_test_per_suite_and_per_case_where_asked(self):
        done, text = self.discover()
        self.assertEqual(done.returncode, 0, done.stderr)
        tests = self.added(text)
        self.assertEqual({name: filt for name, (filt, _) in tests.items()}, {
            'fake_tests/Rows': 'Rows.*',
            'fake_tests/Typed/Numbers/0': 'Typed/Numbers/0.*',
            'fake_tests/Backends/Draws': 'Backends/Draws.*',
            'fake_tests/Lonely.OnlyCase': 'Lonely.OnlyCase',
            'fake_tests/Registry.TakesTheKeyAway': 'Registry.TakesTheKeyAway',
            'fake_tests/Registry.FindsTheKey': 'Registry.FindsTheKey',
            'fake_tests/Registry.DISABLED_WaitsForAMend': 'Registry.DISABLED_WaitsForAMend',
        })

    def test_properties_timeouts_and_skips(self):
        tests = self.added(self.discover()[1])
        for name, (_, props) in tests.items():
            self.assertIn('FIXTURES_REQUIRED [==[server]==]', props, name)
            self.assertIn('ENVIRONMENT [==[A=1;B=2]==]', props, name)
        # A suite gets room for each further case; a case alone its own limit.
        self.assertIn('TIMEOUT 180', tests['fake_tests/Rows'][1])
        self.assertIn('TIMEOUT 120', tests['fake_tests/Lonely.OnlyCase'][1])
        # A skipped case may mark only a test that holds it alone.
        self.assertIn('SKIP_REGULAR_EXPRESSION', tests['fake_tests/Registry.FindsTheKey'][1])
        self.assertNotIn('SKIP_REGULAR_EXPRESSION', tests['fake_tests/Rows'][1])
        # A case turned off shows as not run rather than passed; the others run.
        self.assertIn('DISABLED TRUE', tests['fake_tests/Registry.DISABLED_WaitsForAMend'][1])
        for name, (_, props) in tests.items():
            if 'DISABLED_' not in name:
                self.assertNotIn('DISABLED TRUE', props, name)

    def test_a_program_that_cannot_list_stops_the_discovery(self):
        done, text = self.discover(rc=3)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn('--gtest_list_tests failed (3)', done.stderr)
        self.assertEqual(text, '')


if __name__ == '__main__':
    unittest.main()
