# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The release tooling: python3 tools/release COMMAND, where COMMAND is one of

  make       builds, tests and packs every release file into dist/, writes the bill of
             materials and the sums, verifies dist/ and boots the Linux archives' programs on
             their kernels
  verify     verifies a finished dist/ as users get it, and its signature; with --rebuild, it
             makes the release again from dist/'s source archive, and compares
  boot       boots the Linux archives' programs of a finished dist/ on their machines' own
             Debian kernels, under qemu-system, and runs them there in the case table
  changelog  checks that no released version's section of CHANGELOG.md has changed since the
             commit that dated it
  lacking    prints the Debian packages that the release needs and this machine lacks, a line
             each (with --all, those of everything tools/packages.txt names, as CI installs
             them)

Each command's --help tells more. It needs Python 3.11 with its standard library only, and the
Debian packages of the README's release line.
"""

import argparse
import inspect
import sys

sys.dont_write_bytecode = True  # nothing in the source tree but the source

import boot  # noqa: E402
import make  # noqa: E402
import verify  # noqa: E402
from common import ROOT, Stop, changed_releases  # noqa: E402

DIST = (
    ["dist"],
    {"nargs": "?", "default": ROOT / "dist", "help": "the release files' folder (dist/)"},
)


def flag(name, text):
    return [name], {"action": "store_true", "help": text}


KEYRING = (
    ["--keyring"],
    {
        "metavar": "FILE",
        "help": "check SHA256SUMS.asc against this keyring's keys (by default KEYS)",
    },
)
PREVIOUS = (
    ["--previous"],
    {
        "metavar": "DIST",
        "help": "upgrade to this release's packages from those of the earlier release DIST (its"
        " files, as published), once its signature, sums and repositories are good",
    },
)
UNSIGNED = flag(
    "--unsigned",
    "check no signature, as dist/ is meant to be unsigned (without a keyring or KEYS,"
    " verify fails, as the release is unverified)",
)


# Each command: its name, the module or function whose docstring describes it, and its options.
COMMANDS = [
    (
        "make",
        make,
        flag("--snapshot", "make a snapshot of a commit that is not the version's release"),
        (
            ["--signing-key"],
            {
                "metavar": "FINGERPRINT",
                "help": "sign the release with this key of gpg's, as a release must be",
            },
        ),
        (
            ["--maintainer"],
            {
                "metavar": "'NAME <ADDRESS>'",
                "help": "name this maintainer in the packages, as a release must (a snapshot"
                " without it names a placeholder)",
            },
        ),
        flag("--unsigned", "sign nothing, even a release"),
        (
            ["--signatures-from"],
            {
                "metavar": "DIST",
                "help": "sign nothing, but take each signature of the release DIST where what it"
                " signs is the same here: a rebuild, to compare with it byte for byte",
            },
        ),
        flag(
            "--no-boot",
            "boot no kernel: a release made again"
            " from the same commit, whose bytes are the same, needs no new boots",
        ),
        PREVIOUS,
        flag(
            "--no-verify",
            "verify nothing: a release made again only to be compared, byte for"
            " byte, with one that was verified, needs no new verification",
        ),
    ),
    (
        "verify",
        verify,
        DIST,
        KEYRING,
        (
            ["--fingerprint"],
            {
                "metavar": "FPR",
                "help": "fail unless this key, the primary key that the release's announcement"
                " gives, made the signature",
            },
        ),
        UNSIGNED,
        PREVIOUS,
        flag("--rebuild", "make the release again from dist/'s source archive, and compare"),
        (
            ["--platform"],
            {
                "action": "append",
                "default": [],
                "metavar": "NAME",
                "help": "run the part cases on this platform only (it may repeat), as it names"
                " them: x86_64, windows-i686, deb, rpm-aarch64, ...",
            },
        ),
        (
            ["--part"],
            {
                "action": "append",
                "default": [],
                "metavar": "NAME",
                "choices": [part.name for part in verify.PARTS],
                "help": "run this part only (it may repeat): one of %(choices)s",
            },
        ),
    ),
    (
        "boot",
        boot,
        DIST,
        (["--seconds"], {"type": int, "default": 600, "help": "how long a boot may take (600)"}),
        KEYRING,
        UNSIGNED,
    ),
    ("changelog", changed_releases),
    (
        "lacking",
        make.lacking,
        flag("--all", "every package of tools/packages.txt"),
    ),
]


def parser():
    """The command line's parser: a sub-command of each of COMMANDS, described by its module's
    docstring."""
    top = argparse.ArgumentParser(
        prog="python3 tools/release",
        description=__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    commands = top.add_subparsers(dest="command", required=True, metavar="COMMAND")
    for name, module, *options in COMMANDS:
        sub = commands.add_parser(
            name,
            help=module.__doc__.split("\n")[0],
            description=inspect.cleandoc(module.__doc__),
            formatter_class=argparse.RawDescriptionHelpFormatter,
        )
        for flags, settings in options:
            sub.add_argument(*flags, **settings)
    return top


def command(arguments):
    """Runs the command that <arguments> name."""
    if arguments.command == "make":
        make.release(
            snapshot=arguments.snapshot,
            boots=not arguments.no_boot,
            signing_key=arguments.signing_key,
            maintainer=arguments.maintainer,
            unsigned=arguments.unsigned,
            borrowed=arguments.signatures_from,
            verifies=not arguments.no_verify,
            previous=arguments.previous,
        )
    elif arguments.command == "verify":
        verify.main(
            arguments.dist,
            keyring=arguments.keyring,
            parts=tuple(arguments.part),
            platforms=tuple(arguments.platform),
            rebuild=arguments.rebuild,
            fingerprint=arguments.fingerprint,
            unsigned=arguments.unsigned,
            previous=arguments.previous,
        )
    elif arguments.command == "boot":
        boot.boot(
            arguments.dist,
            arguments.seconds,
            keyring=arguments.keyring,
            unsigned=arguments.unsigned,
        )
    elif arguments.command == "changelog":
        changed_releases()
    else:
        purposes = ("all",) if arguments.all else ("needed", "release")
        for package in make.lacking(purposes):
            print(package)


def main():
    line = parser()
    arguments = line.parse_args()
    try:
        command(arguments)
    except Stop as error:
        sys.exit(f"{line.prog} {arguments.command}: {error}")


main()
