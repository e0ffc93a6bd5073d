# -*- coding: utf-8 -*-
# Copyright (C) NORVA. All rights reserved.
"""The documentation every module of the collection shares."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r'''
options:
  kestrone:
    description:
      - The C(kestrone) program, a path or a name looked up in the C(PATH).
    type: str
    default: kestrone
requirements:
  - The C(kestrone) command line on the managed host (the Debian package C(kestrone)).
'''
