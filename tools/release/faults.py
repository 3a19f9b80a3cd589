# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""Faults planted in a copy of a release, each with the message that must name it.

A case is a record: its name, the verifier's parts that it needs, a function that plants the
fault in a copy of a dist/, and the messages, as exact text in which each {name} stands for
what the plant set in its values (the file that it changed) or, where it set none, for any
text. The copy shares the release's files through hard links: a plant replaces a file, never
writes into it, so the release itself stays as it was. As an attacker would, a plant rewrites
the sums of what it changed, in the bill of materials and in SHA256SUMS, and signs them again
with a throw-away key, which the case then checks against.

A refusal is a record too: a command of python3 tools/release, run in a throw-away clone of
the repository after its plant, and the message with which it must stop. test_faults.py holds
the cases that a small made-up dist/ serves, release_faults.py those that need a real release,
and test_sites.py holds every failure site of the release tooling to one of their messages.
"""

import contextlib
import dataclasses
import gzip
import io
import json
import os
import re
import shutil
import subprocess
import tarfile
import zipfile
from pathlib import Path
from typing import Callable

import make
import provenance
import repository
import signature
import verify
from common import (
    ROOT,
    Stop,
    buildinfos,
    changes_file,
    digest,
    packages,
    repository_top,
    rpm_version,
    sha256,
    source_package,
    unpack,
)

# A placeholder of a message: {name}.
PLACEHOLDER = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")
KEYS_MADE = "20000101T000000"  # before any commit's time, so that it signs at the commit's
RPM_LEAD = b"\xed\xab\xee\xdb"  # the magic number that an RPM begins with


@dataclasses.dataclass(frozen=True, kw_only=True)
class Case:
    """A fault planted in a copy of a dist/, and the verifier's messages that name it: every
    one must be given, and no other."""

    name: str
    parts: tuple[str, ...]
    plant: Callable[["Planted"], None]
    messages: tuple[str, ...]
    platforms: tuple[str, ...] = ()  # of the part cases, where it needs only these


@dataclasses.dataclass(frozen=True, kw_only=True)
class Refusal:
    """A command of python3 tools/release, run in a clone of the repository after <plant> has
    changed it, and the message with which the command must stop."""

    name: str
    plant: Callable[["Clone"], None]
    arguments: tuple[str, ...]
    message: str
    environment: tuple[tuple[str, str], ...] = ()  # variables set for the command
    program: tuple[str, ...] = ("tools/release",)  # what python3 runs, given <arguments>


# boot DIST, as make calls it, with dist/ vetted already: the boots' own refusals, which
# python3 tools/release boot meets only after the whole verification's reading parts.
VETTED_BOOT = (
    "-c",
    "import sys; sys.path.insert(0, 'tools/release'); import boot, common\n"
    "try:\n"
    "    boot.boot(sys.argv[2], 60, vetted=True)\n"
    "except common.Stop as stop:\n"
    "    sys.exit(f'python3 tools/release boot: {stop}')",
)


def pattern(template, values=None):
    """The regular expression of a message: <template>'s text as it is, each {name} the value
    that <values> gives it, or any text."""
    found, last = [], 0
    for placeholder in PLACEHOLDER.finditer(template):
        found.append(re.escape(template[last : placeholder.start()]))
        name = placeholder[1]
        if values and name in values:
            found.append(re.escape(str(values[name])))
        else:
            found.append("(?s:.*?)")
        last = placeholder.end()
    return "".join(found) + re.escape(template[last:])


def mismatches(templates, messages, values=None):
    """What is wrong with <messages> where <templates> are due: each template that no message
    matches, and each message that no template matches."""
    patterns = [pattern(template, values) for template in templates]
    problems = [
        f"no message [{template}] (as {expression})"
        for template, expression in zip(templates, patterns)
        if not any(re.fullmatch(expression, message) for message in messages)
    ]
    problems += [
        f"a message beside those due: [{message}]"
        for message in messages
        if not any(re.fullmatch(expression, message) for expression in patterns)
    ]
    return problems


@contextlib.contextmanager
def environment(**values):
    """os.environ with <values> set (None: unset) for the block, and as it was after."""
    before = {name: os.environ.get(name) for name in values}
    try:
        for name, value in values.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = str(value)
        yield
    finally:
        for name, value in before.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value


class Key:
    """A throw-away signing key of gpg's algorithm <kind> in a GNUPGHOME of its own, below
    <folder>, made before any commit, and its public keyring."""

    def __init__(self, folder, name="faults", *, made=KEYS_MADE, expires="never", kind="ed25519"):
        self.home = Path(folder) / "gnupg"
        self.home.mkdir(mode=0o700, parents=True)
        self.keyring = Path(folder) / "keyring.gpg"
        with environment(GNUPGHOME=self.home):
            subprocess.run(
                [
                    "gpg",
                    "--batch",
                    "--quiet",
                    f"--faked-system-time={made}!",
                    "--passphrase=",
                    "--quick-gen-key",
                    f"{name} <{name}@example.org>",
                    kind,
                    "sign",
                    expires,
                ],
                check=True,
                capture_output=True,
            )
            listing = subprocess.run(
                ["gpg", "--batch", "--with-colons", "--list-secret-keys"],
                check=True,
                capture_output=True,
                text=True,
            ).stdout
            self.fingerprint = next(
                line.split(":")[9] for line in listing.splitlines() if line.startswith("fpr:")
            )
            signature.public_key(self.fingerprint, self.keyring)

    def sign(self, sums, seconds):
        """Signs <sums> into SHA256SUMS.asc as the release does, dated <seconds>."""
        with environment(GNUPGHOME=self.home):
            signature.sign(sums, self.fingerprint, seconds)

    def revoke(self):
        """Revokes the key with the certificate that gpg made with it, and exports it so."""
        certificate = self.home / "openpgp-revocs.d" / f"{self.fingerprint}.rev"
        text = certificate.read_text().replace(":-----BEGIN", "-----BEGIN")
        with environment(GNUPGHOME=self.home):
            subprocess.run(
                ["gpg", "--batch", "--import"], input=text, text=True, capture_output=True
            )
            self.keyring.unlink()
            signature.public_key(self.fingerprint, self.keyring)

    def close(self):
        with environment(GNUPGHOME=self.home):
            subprocess.run(["gpgconf", "--kill", "gpg-agent"], check=False)


def link_copy(source, target):
    """A copy of the folder <source> whose files are hard links to <source>'s."""
    shutil.copytree(source, target, copy_function=os.link)
    return Path(target)


@dataclasses.dataclass
class Entry:
    """A member of an archive as a plant edits it: its metadata and its bytes (None for a
    folder)."""

    info: object
    data: bytes | None


class Planted:
    """The copy of a dist/ that a case plants its fault in, and what the plant says of it
    (values: the placeholders of the case's messages)."""

    def __init__(self, dist, scratch, *, version, seconds, key):
        self.dist = Path(dist)
        self.scratch = Path(scratch)
        self.version = version
        self.seconds = seconds
        self.key = key
        self.keyring = key.keyring  # the keyring that the signature is checked against
        self.fingerprint = None  # the key that verify --fingerprint pins, if any
        self.marks = []  # what planted code would leave, were it run: it must not be there
        self.unsigned = False  # verify --unsigned
        self.previous = None  # verify --previous: an earlier release's folder
        self.repository_made = False  # whether seal makes the repositories again
        self.repository_edit = None  # what it changes of them then
        self.repository_left = ()  # what signed file of them it leaves as the edit signed it
        self.values = {"version": version, "rpm": rpm_version(version)}

    def named(self, name):
        """<name>, where V between dashes, dots or a slash is the version, as an RPM's name
        writes it in an RPM's."""
        version = rpm_version(self.version) if name.endswith(".rpm") else self.version
        return re.sub(r"(?<=[-_])V(?=[-._/])", version, name)

    def path(self, name):
        """The file <name> of the copy (V: the version)."""
        return self.dist / self.named(name)

    def unpack(self, name, folder):
        """Unpacks the file <name> of the copy into <folder>."""
        unpack(self.path(name), Path(folder))

    def write(self, name, data):
        """Replaces the file <name> (V: the version) with <data>, breaking its link."""
        path = self.path(name)
        path.unlink(missing_ok=True)
        path.write_bytes(data if isinstance(data, bytes) else data.encode())
        return path

    def replace(self, name, made):
        """Replaces the file <name> with the file <made>."""
        path = self.path(name)
        path.unlink(missing_ok=True)
        shutil.move(made, path)
        return path

    def remove(self, name):
        self.path(name).unlink()

    def sums(self):
        """Writes SHA256SUMS anew, of every other file, as the release does."""
        names = sorted(
            entry.name
            for entry in self.dist.iterdir()
            if entry.name not in ("SHA256SUMS", signature.NAME)
        )
        self.write("SHA256SUMS", "".join(f"{sha256(self.dist / n)}  {n}\n" for n in names))

    def bill_sums(self):
        """Writes the bill of materials' sums of each file of dist/ anew."""
        bill = self.path(f"reports-{self.version}.spdx.json")
        try:
            json.loads(bill.read_text(encoding="utf-8"))
        except (OSError, ValueError):
            return  # none, or one that a plant has made other than JSON

        def rewritten(document):
            for item in document.get("packages", []):
                path = self.dist / item.get("packageFileName", "-")
                if path.is_file():
                    for checksum in item.get("checksums", []):
                        checksum["checksumValue"] = digest(path, checksum["algorithm"])

        self.bill(rewritten)

    def buildinfo_sums(self):
        """Writes each .buildinfo's sums and size of its .deb anew: a line " SUM SIZE NAME" of
        Checksums-Md5, -Sha1 or -Sha256, told by the sum's length."""
        algorithms = {32: "md5", 40: "sha1", 64: "sha256"}
        for buildinfo in sorted(self.dist.glob("*.buildinfo")):
            text = buildinfo.read_text(encoding="utf-8")

            def line(found):
                file = self.dist / found[3]
                if not file.is_file():
                    return found[0]
                algorithm = algorithms[len(found[1])]
                return f" {digest(file, algorithm)} {file.stat().st_size} {found[3]}"

            rewritten = re.sub(r"(?m)^ ([0-9a-f]+) ([0-9]+) (\S+\.deb)$", line, text)
            if rewritten != text:
                self.write(buildinfo.name, rewritten)

    def statement_sums(self):
        """Writes the in-toto statement's sums of the files of dist/ anew, as the release writes
        it."""
        path = self.path(f"reports-{self.version}.intoto.json")
        try:
            document = json.loads(path.read_text(encoding="utf-8"))
        except (OSError, ValueError):
            return  # none, or one that a plant has made other than JSON
        if not isinstance(document, dict):
            return
        build = document.get("predicate", {}).get("buildDefinition", {})
        # Its subjects, and its source, the source archive, a file of dist/ too.
        for item in document.get("subject", []) + build.get("resolvedDependencies", []):
            file = self.dist / item.get("name", "-")
            if file.is_file():
                item["digest"] = {"sha256": sha256(file)}
        self.write(path.name, provenance.text(document))

    def seal(self, *, leave=()):
        """The record's and the bill's sums, the signatures in the packages (but of the files
        <leave>, V the version), SHA256SUMS and its signature, as an attacker rewrites them:
        each of what sums another first."""
        kept = {self.named(name) for name in leave}

        def again(names):
            self.signed_again([name for name in names if name not in kept])

        self.buildinfo_sums()
        again([*buildinfos(self.version).values(), source_package(self.version)[0]])
        again([rpm for _, rpm in packages(self.version).values()])
        self.changes_sums()
        again([changes_file(self.version)])
        self.repositories()
        self.bill_sums()
        self.statement_sums()
        self.sums()
        self.sign()

    def repository(self, edit=None, *, leave=()):
        """Has seal make the repositories again, and apply <edit>(planted, top), if any, to
        their top folder, signing again each Release and repomd.xml that it changes, but those
        of <leave>, paths below the top folder."""
        self.repository_made = True
        self.repository_edit, self.repository_left = edit, tuple(leave)

    def repositories(self):
        """The repositories made again of dist/'s packages, as the release makes them, signed
        by the case's key where dist/ is signed, with the edit of the plant, if any, applied,
        and packed: where the plant asks it, or where they hold packages that are not dist/'s,
        as an attacker who changed a package makes them again. Nothing where the archive is
        not one (a made-up dist/'s) or a package is missing."""
        name = f"{repository_top(self.version)}.tar.gz"
        files = [name, *(file for pair in packages(self.version).values() for file in pair)]
        if not all((self.dist / file).is_file() for file in files):
            return
        if not tarfile.is_tarfile(self.dist / name):
            return
        if not (self.repository_made or self.stale_repositories(name, files[1:])):
            return
        stage, packed = self.scratch / "repository-stage", self.scratch / "repository-packed"
        for folder in (stage, packed):
            shutil.rmtree(folder, ignore_errors=True)
        packed.mkdir(parents=True)
        sign = None
        if self.path(signature.NAME).exists():
            sign = repository.signer(self.key.fingerprint, self.seconds)
        with environment(GNUPGHOME=self.key.home), contextlib.redirect_stdout(io.StringIO()):
            top = repository.make(stage, self.dist, self.version, self.seconds, sign)
            if self.repository_edit:
                signed = [*top.glob("apt/dists/*/Release"), top / "rpm/repodata/repomd.xml"]
                before = {path: path.read_bytes() for path in signed}
                self.repository_edit(self, top)
                for path in signed:
                    left = str(path.relative_to(top)) in self.repository_left
                    if sign and path.read_bytes() != before[path] and not left:
                        sign_repository(sign, path)
            make.pack(top.name, ".tar.gz", self.seconds, stage=stage, dist=packed)
        self.replace(name, packed / name)

    def stale_repositories(self, name, files):
        """Whether the repositories' archive <name> holds a package of <files> that is not
        dist/'s, byte for byte."""
        with tarfile.open(self.dist / name) as archive:
            held = {
                Path(info.name).name: archive.extractfile(info).read()
                for info in archive.getmembers()
                if info.isfile() and Path(info.name).name in files
            }
        return any(held.get(file) != (self.dist / file).read_bytes() for file in files)

    def signed_again(self, names):
        """Signs each file of <names> anew with the case's key, as the release signs it, where
        the release is signed: a text clear-signed, an RPM (but a made-up one) by rpmsign."""
        if not self.path(signature.NAME).exists():
            return
        for name in names:
            path = self.path(name)
            if not path.is_file():
                continue
            data = path.read_bytes()
            with environment(GNUPGHOME=self.key.home):
                if not name.endswith(".rpm"):
                    self.write(name, signature.unsigned_text(data.decode("utf-8")))
                    signature.clearsign(path, self.key.fingerprint, self.seconds)
                elif data.startswith(RPM_LEAD):
                    made = self.scratch / "signed.rpm"
                    shutil.copyfile(path, made)
                    subprocess.run(["rpmsign", "--delsign", made], check=True, capture_output=True)
                    signature.rpmsign(made, self.key.fingerprint, self.seconds)
                    self.replace(name, made)

    def changes_sums(self):
        """Writes the .changes's sums and sizes of the files it lists anew: a line " SUM SIZE
        NAME" of its Checksums fields, or " MD5 SIZE SECTION PRIORITY NAME" of Files."""
        path = self.path(changes_file(self.version))
        if not path.is_file():
            return
        lengths = {32: "md5", 40: "sha1", 64: "sha256"}

        def line(found):
            file = self.dist / found[4]
            if not file.is_file() or len(found[1]) not in lengths:
                return found[0]
            algorithm = lengths[len(found[1])]
            return f" {digest(file, algorithm)} {file.stat().st_size}{found[3]} {found[4]}"

        text = path.read_text(encoding="utf-8")
        pattern = r"(?m)^ ([0-9a-f]+) ([0-9]+)((?: \S+ \S+)?) (\S+)$"
        rewritten = re.sub(pattern, lambda m: line([m[0], m[1], m[2], m[3], m[4]]), text)
        if rewritten != text:
            self.write(path.name, rewritten)

    def sign(self):
        """Signs SHA256SUMS, as it is, with the case's key."""
        self.path(signature.NAME).unlink(missing_ok=True)
        self.key.sign(self.path("SHA256SUMS"), self.seconds)

    def bill(self, edit):
        """Edits the bill of materials, as JSON, as the release writes it."""
        name = f"reports-{self.version}.spdx.json"
        document = json.loads(self.path(name).read_text(encoding="utf-8"))
        edit(document)
        self.write(name, json.dumps(document, indent=1, ensure_ascii=False) + "\n")

    def tar(self, name, edit):
        """Repacks the .tar.gz <name>, <edit>ing its entries (a list of Entry); the others
        keep their metadata, and gzip's header is gzip -9n's."""
        with tarfile.open(self.path(name)) as archive:
            entries = [
                Entry(info, archive.extractfile(info).read() if info.isfile() else None)
                for info in archive.getmembers()
            ]
        edit(entries)
        made = self.scratch / "repacked.tar.gz"
        with open(made, "wb") as file:
            with gzip.GzipFile(
                filename="", mode="wb", fileobj=file, compresslevel=9, mtime=0
            ) as gz:
                with tarfile.open(fileobj=gz, mode="w", format=tarfile.GNU_FORMAT) as archive:
                    for entry in entries:
                        if entry.data is not None:
                            entry.info.size = len(entry.data)
                        data = None if entry.data is None else io.BytesIO(entry.data)
                        archive.addfile(entry.info, data)
        return self.replace(name, made)

    def zip(self, name, edit):
        """Repacks the .zip <name>, <edit>ing its entries; the others keep their metadata."""
        with zipfile.ZipFile(self.path(name)) as archive:
            entries = [Entry(info, archive.read(info)) for info in archive.infolist()]
        edit(entries)
        made = self.scratch / "repacked.zip"
        with zipfile.ZipFile(made, "w") as archive:
            for entry in entries:
                archive.writestr(entry.info, entry.data, compresslevel=9)
        return self.replace(name, made)

    def deb(self, name, edit):
        """Unpacks the .deb <name> with dpkg-deb -R, <edit>s its tree (DEBIAN/ and the
        files), and builds it again, owned by root."""
        tree = self.scratch / "deb-tree"
        shutil.rmtree(tree, ignore_errors=True)
        subprocess.run(["dpkg-deb", "-R", self.path(name), tree], check=True)
        edit(tree)
        made = self.scratch / "rebuilt.deb"
        subprocess.run(
            ["dpkg-deb", "--root-owner-group", "-Zxz", "-b", tree, made],
            check=True,
            stdout=subprocess.DEVNULL,
        )
        return self.replace(name, made)

    def packaging(self, edit):
        """Repacks the source package's debian.tar.xz, <edit>ing its entries, and writes the
        .dsc's sums of it anew."""
        name = self.named("reports_V-1.debian.tar.xz")
        with tarfile.open(self.path(name)) as archive:
            entries = [
                Entry(info, archive.extractfile(info).read() if info.isfile() else None)
                for info in archive.getmembers()
            ]
        edit(entries)
        made = self.scratch / "repacked.tar.xz"
        with tarfile.open(made, "w:xz", format=tarfile.GNU_FORMAT) as archive:
            for entry in entries:
                if entry.data is not None:
                    entry.info.size = len(entry.data)
                archive.addfile(entry.info, None if entry.data is None else io.BytesIO(entry.data))
        self.replace(name, made)
        self.dsc_sums()

    def dsc_sums(self):
        """Writes the .dsc's sums and sizes of its tarballs anew, in each of its three fields."""
        lengths = {32: "md5", 40: "sha1", 64: "sha256"}

        def line(found):
            path = self.dist / found[3]
            if not path.is_file() or len(found[1]) not in lengths:
                return found[0]
            return f" {digest(path, lengths[len(found[1])])} {path.stat().st_size} {found[3]}"

        self.dsc(lambda text: re.sub(r"^ ([0-9a-f]+) ([0-9]+) (\S+)$", line, text, flags=re.M))

    def dsc(self, edit):
        """Edits the text of the source package's .dsc."""
        name = f"reports_{self.version}-1.dsc"
        return self.write(name, edit(self.path(name).read_text(encoding="utf-8")))


def sign_repository(sign, path):
    """Signs <path>, a Release or a repomd.xml of the repositories, again with <sign>, as
    repository.py signs it."""
    if path.name == "Release":
        sign(path, path.with_name("InRelease"), "clear")
        sign(path, path.with_name("Release.gpg"), "detached")
    else:
        sign(path, path.with_name(f"{path.name}.asc"), "detached")


def member(entries, suffix):
    """The entry of <entries> (of a .tar.gz or a .zip) whose name ends with <suffix>."""
    return next(
        entry
        for entry in entries
        if getattr(entry.info, "name", getattr(entry.info, "filename", "")).endswith(suffix)
    )


def check(dist, **options):
    """The verifier's failure messages of <dist>, with <options>, verify.Options's; a refusal,
    which ends it, is its one message."""
    try:
        with contextlib.redirect_stdout(io.StringIO()):  # what it says as it goes
            return verify.check(dist, **options)
    except Stop as stop:
        return [str(stop)]


def run_case(case, source, scratch, *, version, seconds, key):
    """Plants <case> in a copy of the dist/ <source>, in <scratch>, and checks its parts:
    what is wrong with the messages that they give."""
    dist = link_copy(source, Path(scratch) / "dist")
    planted = Planted(dist, scratch, version=version, seconds=seconds, key=key)
    planted.values.update(key=key.fingerprint[-16:], seconds=seconds)
    try:
        case.plant(planted)
        messages = check(
            dist,
            keyring=planted.keyring,
            parts=case.parts,
            fingerprint=planted.fingerprint,
            unsigned=planted.unsigned,
            platforms=case.platforms,
            previous=planted.previous,
        )
    except Stop as stop:  # a refusal of the tooling's that the plant itself meets
        messages = [str(stop)]
    planted.values.setdefault("keyring", planted.keyring)
    ran = [f"the planted code ran: it left {mark}" for mark in planted.marks if mark.exists()]
    return ran + mismatches(case.messages, messages, planted.values)


class Clone:
    """A throw-away clone of the repository, with the release tooling of the working tree
    committed in it, for a command to refuse what a plant commits there."""

    def __init__(self, folder, *, release=None):
        self.path = Path(folder) / "clone"
        self.release = release  # the dist/ of a real release, for a plant that needs one
        self.values = {}
        subprocess.run(
            ["git", "-c", "advice.detachedHead=false", "clone", "--quiet", ROOT, self.path],
            check=True,
        )
        for setting in ("user.name=faults", "user.email=faults@example.org"):
            self.git("config", *setting.split("="))
        for module in (ROOT / "tools" / "release").glob("*.py"):
            shutil.copy(module, self.path / "tools" / "release")
        if self.git("status", "--porcelain"):
            self.commit("The release tooling of the working tree")

    def git(self, *arguments, **environment_):
        return subprocess.run(
            ["git", "-C", self.path, *arguments],
            check=True,
            capture_output=True,
            text=True,
            env={**os.environ, **environment_},
        ).stdout

    def edit(self, path, edit):
        """Edits the text of the file <path> of the clone."""
        file = self.path / path
        file.write_text(edit(file.read_text(encoding="utf-8")), encoding="utf-8")

    def commit(self, message):
        """Commits every change, dated as the commit before it, so that the time stamp and a
        snapshot's name stay those of the release that the clone was made from."""
        date = self.git("log", "-1", "--format=%cI").strip()
        self.git("add", "--all")
        self.git("commit", "--quiet", f"--date={date}", "-m", message, GIT_COMMITTER_DATE=date)


def run_refusal(refusal, scratch, *, gnupg=None, release=None):
    """Runs <refusal>'s command in a clone in <scratch> after its plant: what is wrong with the
    message with which it stops."""
    clone = Clone(scratch, release=release)
    refusal.plant(clone)
    environment_ = {name: value for name, value in os.environ.items()}
    environment_.pop("SOURCE_DATE_EPOCH", None)
    environment_.update(PYTHONDONTWRITEBYTECODE="1", GNUPGHOME=str(gnupg or scratch))
    environment_.update(refusal.environment)
    done = subprocess.run(
        ["python3", *refusal.program, *refusal.arguments],
        cwd=clone.path,
        capture_output=True,
        text=True,
        env=environment_,
        check=False,
    )
    if done.returncode == 0:
        return [f"python3 tools/release {' '.join(refusal.arguments)} did not stop"]
    prefix = f"python3 tools/release {refusal.arguments[0]}: "
    message = done.stderr.removesuffix("\n")
    message = message[message.find(prefix) + len(prefix) :] if prefix in message else message
    return mismatches((refusal.message,), [message], clone.values)
