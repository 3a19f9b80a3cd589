#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# mmdebstrap's hook (debian.fetch): downloads into $REPORTS_DEBS what each meta-package of
# $REPORTS_WANTED stands for: the package that a version of it depends on whose name begins
# with $REPORTS_PREFIX, newest first, then any other package of the suite named
# <prefix><version>-<the rest of its name>, newest first, as a kernel's meta-package names its
# kernel (linux-image-arm64: linux-image-6.12.107+deb13-arm64): the first that downloads, as a
# mirror may list a version whose file it lacks.
cd "$REPORTS_DEBS" && export APT_CONFIG="$MMDEBSTRAP_APT_CONFIG" || exit
for meta in $REPORTS_WANTED
do
    name=${meta%:*}
    rest=${name#"$REPORTS_PREFIX"}
    for candidate in $(
        for version in $(apt-cache madison "$name" | awk '{ print $3 }')
        do
            apt-cache depends "$name=$version" |
                sed -n "s/^ *Depends: \(${REPORTS_PREFIX}[^ :<]*\).*/\1/p" | head -n 1
        done
        apt-cache pkgnames "$REPORTS_PREFIX" |
            grep -E "^${REPORTS_PREFIX}[0-9][0-9.]*(-[0-9]+|[+]deb[0-9]+)?-$rest\$" | sort -rV
    )
    do
        apt-get download -qq "$candidate" 2>/dev/null && continue 2
    done
    printf '%s: no package that %s stands for downloads\n' E "$meta" >&2
    exit 1
done
