"""How the scripts that give a command namespaces of its own enter them, and leave them for it."""

import os
import subprocess
import sys

SKIPPED = 77
UNSHARE = ["unshare", "--map-root-user", "--mount", "--net"]


def enter(script, *arguments):
    """Runs `script --inside USER GROUP ARGUMENTS...` as the root of a new user, mount and network
    namespace, or gives SKIPPED where the system does not allow them."""
    if subprocess.call([*UNSHARE, "true"]) != 0:
        return SKIPPED
    ids = [str(os.getuid()), str(os.getgid())]
    return subprocess.call([*UNSHARE, sys.executable, script, "--inside", *ids, *arguments])


def call_as_user(user, group, *command):
    """Wine finds its server by the user's id, so the command gets that back."""
    return subprocess.call(["unshare", f"--map-user={user}", f"--map-group={group}", *command])
