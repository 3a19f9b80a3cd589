# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""Debian packages: the release of a suite, the packages that this machine does not install,
fetched from its own configured Debian sources without root, and who owns a file."""

import functools
import hashlib
import re
import shutil
import subprocess
from pathlib import Path

from common import Stop, first_line, run

# Downloads $REPORTS_WANTED with apt, whose own architecture is the fetch's there.
DOWNLOAD = (
    'cd "$REPORTS_DEBS" && export APT_CONFIG="$MMDEBSTRAP_APT_CONFIG" && '
    "apt-get download -qq $REPORTS_WANTED"
)

# Downloads what each meta-package of $REPORTS_WANTED stands for: the package that a version of
# it depends on whose name begins with $REPORTS_PREFIX, newest first, then any other package of
# the suite named <prefix><version>-<the rest of its name>, newest first, as a kernel's
# meta-package names its kernel (linux-image-arm64: linux-image-6.12.107+deb13-arm64): the first
# that downloads, as a mirror may list a version whose file it lacks.
DEPENDENCY = r"""
cd "$REPORTS_DEBS" && export APT_CONFIG="$MMDEBSTRAP_APT_CONFIG" || exit
for meta in $REPORTS_WANTED
do
    name=${meta%:*}
    rest=${name#"$REPORTS_PREFIX"}
    for candidate in $(
        for version in $(apt-cache madison "$name" | awk '{ print $3 }')
        do
            apt-cache depends "$name=$version" |
                sed -n "s/^ *Depends: \($REPORTS_PREFIX[^ :<]*\).*/\1/p" | head -n 1
        done
        apt-cache pkgnames "$REPORTS_PREFIX" |
            grep -E "^$REPORTS_PREFIX[0-9][0-9.]*(-[0-9]+|[+]deb[0-9]+)?-$rest\$" | sort -rV
    )
    do
        apt-get download -qq "$candidate" 2>/dev/null && continue 2
    done
    printf '%s: no package that %s stands for downloads\n' E "$meta" >&2
    exit 1
done
"""

# Where the update of the suite's security archive fails (its index is missing), the suite's
# other archives serve it alone.
WITHOUT_SECURITY = "sed -i '/-security /d' \"$1/etc/apt/sources.list\""


class Unfetched(Stop):
    """A package that could not be fetched, and why."""


def distro(suite):
    """The Debian release of <suite>, or of this machine ("installed"), as a package URL names
    it: debian-13."""
    if suite == "installed":
        text = Path("/etc/os-release").read_text()
        found = re.search(r'^VERSION_ID="?([0-9]+)"?$', text, re.MULTILINE)
    else:
        # distro-info-data: version,codename,series,...; bookworm-backports is bookworm's.
        series = suite.split("-")[0]
        text = Path("/usr/share/distro-info/debian.csv").read_text()
        found = re.search(rf"^([0-9]+)[^,\n]*,[^,\n]*,{re.escape(series)},", text, re.MULTILINE)
    if not found:
        raise Stop(f"no Debian release number for '{suite}' (distro-info-data)")
    return f"debian-{found[1]}"


def codename():
    """This machine's Debian suite."""
    text = Path("/etc/os-release").read_text()
    return re.search(r"^VERSION_CODENAME=(.*)$", text, re.MULTILINE)[1]


def fetch(folder, suite, arch, wanted, dependency=""):
    """Downloads the .deb of each of <wanted> (a name, or name=version) for <arch> from Debian
    <suite> into <folder>, with its sum checked by apt, and writes <folder>/distro; with
    <dependency>, each is a meta-package, and what is fetched is what it stands for (DEPENDENCY).
    It leaves <folder> as it is where it holds them already, so that what it fetched once it
    never fetches again. Raises Unfetched, saying why, where one cannot be fetched."""
    folder = Path(folder)
    key = f"{suite} {arch} {' '.join(wanted)} {dependency}"
    stamp = folder / f".fetched-{hashlib.sha1(key.encode()).hexdigest()}"
    if stamp.exists():
        return
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    qualified = [re.sub(r"^([^=]+)", rf"\1:{arch}", name) for name in wanted]
    command = [
        "env",
        f"REPORTS_DEBS={folder}",
        f"REPORTS_WANTED={' '.join(qualified)}",
        f"REPORTS_PREFIX={dependency}",
        "mmdebstrap",
        "--quiet",
        "--mode=chrootless",
        "--variant=custom",
        f"--architectures={arch}",
        "--skip=check/empty",
        f"--customize-hook={DEPENDENCY if dependency else DOWNLOAD}",
    ]
    done = run(*command, suite, "/dev/null", check=False, stderr=subprocess.PIPE)
    if done.returncode != 0 and "apt-get update" in done.stderr:
        done = run(
            *command,
            f"--setup-hook={WITHOUT_SECURITY}",
            suite,
            "/dev/null",
            check=False,
            stderr=subprocess.PIPE,
        )
    if done.returncode != 0 or len(list(folder.glob("*.deb"))) != len(wanted):
        # apt's errors and the hooks', not mmdebstrap's own, which repeat the hook.
        reasons = [
            line
            for line in re.findall(r"E: [^\n]+", done.stderr)
            if not re.match("E: (setup failed|mmdebstrap failed)", line)
        ]
        raise Unfetched(
            f"could not fetch {' '.join(qualified)} from Debian {suite} with"
            f" mmdebstrap (Debian package mmdebstrap): {done.returncode}"
            f" {' '.join(reasons)}"
        )
    (folder / "distro").write_text(f"{distro(suite)}\n")
    stamp.touch()


def fields(deb, *names):
    """The fields <names> of the package file <deb>."""
    text = run("dpkg-deb", "--field", deb, *names, output=True)
    if len(names) == 1:
        return [text.strip()]
    found = dict(re.findall(r"^([A-Za-z-]+): (.*)$", text, re.MULTILINE))
    return [found.get(name, "") for name in names]


@functools.cache
def contents(deb):
    return run("dpkg-deb", "--contents", deb, output=True)


@functools.cache
def installed(name):
    """The version and architecture of the installed package <name>[:<arch>]."""
    return first_line(
        "dpkg-query", "--show", "--showformat=${Version} ${Architecture}", name
    ).split(" ")


@functools.cache
def owner(file):
    """The package that supplied <file>: (name, version, arch, distro, copyright file), an
    installed package, or one of the folder debs/ beside the usr/ that it was unpacked to."""
    file = str(file)
    for path in dict.fromkeys([file, re.sub("^/usr/lib/", "/lib/", file)]):  # /lib is /usr/lib
        done = run(
            "dpkg-query",
            "--search",
            path,
            check=False,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        found = re.match(r"([^:,]+)(:[a-z0-9]+)?: ", done.stdout)
        if done.returncode == 0 and found:
            version, arch = installed(found[1] + (found[2] or ""))
            copyright_file = Path(f"/usr/share/doc/{found[1]}/copyright")
            if copyright_file.exists():
                return found[1], version, arch, distro("installed"), copyright_file
            break
    unpacked = re.match("(.+)/usr/", file)
    if unpacked:
        root = unpacked[1]
        for deb in sorted(Path(root, "debs").glob("*.deb")):
            if f" .{file[len(root):]}\n" in contents(deb):
                name, version, arch = fields(deb, "Package", "Version", "Architecture")
                copyright_file = Path(root, "usr/share/doc", name, "copyright")
                release = Path(root, "debs/distro").read_text().split()[0]
                if copyright_file.exists():
                    return name, version, arch, release, copyright_file
    raise Stop(
        f"no package, or no copyright file of one, owns {file}, which is linked into a program"
    )
