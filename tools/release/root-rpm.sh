#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# mmdebstrap's hook (check_clients), on the root $1 of Debian with dnf, once, as it is made:
# what an RPM-based system has that Debian's rpm and dnf do not set up. rpm's database in the
# system's /var/lib/rpm, where Debian's rpm keeps it in the user's home; the C library, which
# dpkg installed, recorded in it as an RPM, c-library, that provides what glibc's RPM
# provides: the sonames and symbol versions of libc.so.6 and of the loader, as rpm's own
# elfdeps reads them from the files, and rtld(GNU_HASH), as glibc's spec names it; dnf
# failing on a repository that it cannot read, not skipping it; and the folder of .repo
# files, which Debian's dnf lacks.
# shellcheck disable=SC2016 # the inner shell expands its own variables
set -e
chroot "$1" sh -e -c '
    printf "%s\n" "%_dbpath /var/lib/rpm" >/root/.rpmmacros
    mkdir -p /var/lib/rpm /tmp/c-library /etc/yum.repos.d
    rpm --initdb
    arch=$(dpkg --print-architecture)
    version=$(dpkg-query --show --showformat="\${Version}" "libc6:$arch")
    provides=$(dpkg --listfiles "libc6:$arch" |
        grep -E "/(libc\.so\.6|ld-linux[^/]*\.so\.[0-9])$" | /usr/lib/rpm/elfdeps --provides | sort -u)
    {
        printf "%s\n" "Name: c-library" "Version: ${version%%-*}" "Release: 1" \
            "Summary: the C library that dpkg installed" "License: LGPL-2.1-or-later" \
            "BuildArch: noarch"
        printf "Provides: %s\n" $provides "rtld(GNU_HASH)"
        printf "%s\n" "%description" "The C library that dpkg installed." "%files"
    } >/tmp/c-library/c-library.spec
    rpmbuild --quiet -bb --define "_topdir /tmp/c-library" /tmp/c-library/c-library.spec 2>/dev/null
    rpm --install --nosignature /tmp/c-library/RPMS/noarch/c-library-*.rpm 2>/dev/null
    rm -rf /tmp/c-library
    sed -i "s/^skip_if_unavailable=.*/skip_if_unavailable=False/" /etc/dnf/dnf.conf
    grep -q "^skip_if_unavailable=False$" /etc/dnf/dnf.conf
'
