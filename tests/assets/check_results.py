"""Pass/fail bookkeeping shared by the asset checks: each check prints a line only when it fails."""


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print("FAIL %s%s" % (name, (": " + detail) if detail else ""))
        return ok

    def summary(self):
        """The closing line test runners read."""
        return "%d passed, %d failed" % (self.passed, self.failed)
