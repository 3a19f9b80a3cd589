# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The release tooling: python3 tools/release COMMAND, where COMMAND is one of

  make     builds, tests and packs every release file into dist/, writes the bill of materials
           and the sums, verifies dist/ and boots the Linux archives' programs on their kernels
  verify   verifies a finished dist/ as users get it, rebuilding nothing of it
  boot     boots the Linux archives' programs of a finished dist/ on their machines' own Debian
           kernels, under qemu-system, and runs them there in the case table

It needs Python 3.11 and its standard library only, and the Debian packages of the README's
release line.
"""

import argparse
import sys

sys.dont_write_bytecode = True  # nothing in the source tree but the source

import boot  # noqa: E402
import make  # noqa: E402
import verify  # noqa: E402
from common import ROOT, Stop  # noqa: E402


def main():
    parser = argparse.ArgumentParser(
        prog="python3 tools/release",
        description=__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")
    making = commands.add_parser(
        "make",
        help=make.__doc__.split("\n")[0],
        description=make.__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    making.add_argument(
        "--snapshot",
        action="store_true",
        help="make a snapshot where the commit is not the version's release",
    )
    making.add_argument(
        "--no-boot",
        action="store_true",
        help="boot no kernel: a release made again from the same commit, whose"
        " bytes are the same, needs no new boots",
    )
    for name, module in (("verify", verify), ("boot", boot)):
        command = commands.add_parser(
            name,
            help=module.__doc__.split("\n")[0],
            description=module.__doc__,
            formatter_class=argparse.RawDescriptionHelpFormatter,
        )
        command.add_argument(
            "dist",
            nargs="?",
            default=ROOT / "dist",
            help="the folder of the release files (default: dist/)",
        )
    boots = commands.choices["boot"]
    boots.add_argument(
        "--seconds",
        type=int,
        default=600,
        help="how long a boot may take before it is ended (default: 600)",
    )
    arguments = parser.parse_args()
    try:
        if arguments.command == "make":
            make.release(arguments.snapshot, not arguments.no_boot)
        elif arguments.command == "verify":
            verify.Verification(arguments.dist)()
        else:
            boot.boot(arguments.dist, arguments.seconds)
    except Stop as error:
        sys.exit(f"{parser.prog} {arguments.command}: {error}")


main()
