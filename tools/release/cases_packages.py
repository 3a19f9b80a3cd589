# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The faults of the packages, the source package and the spec that need a real release, as
release_faults.py runs them."""

from faults import Case, Refusal  # noqa: F401

CASES = []
REFUSALS = []
