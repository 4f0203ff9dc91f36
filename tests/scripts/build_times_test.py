#!/usr/bin/env python3
"""scripts/build-times on a small .ninja_log: a step with several outputs counts once, the
meta-object compiler's outputs belong to their target, and only a step's last run counts."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1)

LOG = """# ninja log v5
0\t4000\t0\tapp/shell/CMakeFiles/dorvane_shell.dir/Unity/unity_0_cxx.cxx.o\taaa1
0\t9000\t0\tapp/shell/CMakeFiles/dorvane_shell.dir/Unity/unity_1_cxx.cxx.o\taaa2
100\t2100\t0\tapp/shell/dorvane_shell_autogen/timestamp\tbbb1
100\t2100\t0\tapp/shell/dorvane_shell_autogen/mocs_compilation.cpp\tbbb1
9000\t9500\t0\tapp/shell/libdorvane_shell.a\tccc1
0\t3000\t0\tdataaccess/CMakeFiles/tessaly_core.dir/Unity/unity_0_cxx.cxx.o\tddd1
5000\t6000\t0\tdataaccess/CMakeFiles/tessaly_core.dir/Unity/unity_0_cxx.cxx.o\tddd2
"""


class BuildTimes(unittest.TestCase):
    def run_script(self, *args):
        with tempfile.TemporaryDirectory() as build:
            with open(os.path.join(build, '.ninja_log'), 'w') as f:
                f.write(LOG)
            done = subprocess.run([sys.executable, SCRIPT, build, *args], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout.splitlines()

    def test_sums_each_step_once_per_target(self):
        rows = {line.split()[-1]: line.split() for line in self.run_script()[1:]}
        # 4 + 9 s compiled, 2 s the meta-object compiler (two outputs, one step), 0.5 s archived.
        self.assertEqual(rows['dorvane_shell'][0], '15.5')
        self.assertEqual(rows['dorvane_shell'][2], '4')
        # The second run of the batch replaces the first.
        self.assertEqual(rows['tessaly_core'][0], '1.0')
        total = self.run_script()[-1].split()
        self.assertEqual(total[0], '16.5')
        self.assertEqual(total[2], '5')

    def test_lists_the_heaviest_steps(self):
        lines = self.run_script('--steps', '2')
        heaviest = lines[lines.index('  seconds  step') + 1:]
        self.assertEqual([l.split()[1] for l in heaviest],
                         ['app/shell/CMakeFiles/dorvane_shell.dir/Unity/unity_1_cxx.cxx.o',
                          'app/shell/CMakeFiles/dorvane_shell.dir/Unity/unity_0_cxx.cxx.o'])

    def test_without_a_log_it_says_so(self):
        with tempfile.TemporaryDirectory() as build:
            done = subprocess.run([sys.executable, SCRIPT, build], capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertIn('build first', done.stderr)


if __name__ == '__main__':
    unittest.main()
