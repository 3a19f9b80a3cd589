# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The faults that the parts which run what dist/ carries name, and the release tooling's own
refusals, as release_faults.py runs them."""

from faults import Case, Refusal  # noqa: F401

CASES = []
REFUSALS = []
