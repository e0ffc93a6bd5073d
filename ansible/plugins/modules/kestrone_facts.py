#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (C) NORVA. All rights reserved.
"""Runs kestrone discover --json on the managed host and returns the boards as facts."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: kestrone_facts
short_description: Find the printer interface boards on the host's networks
version_added: "3.30.0"
description:
  - Runs C(kestrone discover --json) on the managed host and returns every interface
    board that answered as the fact C(kestrone_devices).
  - The search broadcasts UDP port 3289 on the host's networks (255.255.255.255 and the
    directed broadcast of each subnet given); it changes nothing.
extends_documentation_fragment:
  - norva.kestrone.kestrone
options:
  subnets:
    description:
      - Subnets (C(NETWORK/MASK)) whose directed broadcast the search is sent to as well,
        for boards behind a router.
    type: list
    elements: str
    default: []
  wait:
    description:
      - Seconds answers are taken for (C(--wait)); the command's default is its timeout.
    type: int
  settle:
    description:
      - Milliseconds without a new answer after which the search ends early (C(--settle)).
    type: int
  count:
    description:
      - The search ends once this many boards answered (C(--count)).
    type: int
  timeout:
    description:
      - Seconds each answer is waited for (C(--timeout)).
    type: int
notes:
  - Supports check mode; the search is the same there, as it changes nothing.
author:
  - NORVA
'''

EXAMPLES = r'''
- name: Find the boards of the shop
  norva.kestrone.kestrone_facts:
    subnets:
      - 192.168.10.0/24
    settle: 1500

- name: Show the boards found
  ansible.builtin.debug:
    msg: "{{ item.mac }} at {{ item.address }} ({{ item.model }})"
  loop: "{{ kestrone_devices }}"
'''

RETURN = r'''
ansible_facts:
  description: The boards found.
  returned: success
  type: complex
  contains:
    kestrone_devices:
      description:
        - One entry per board, as C(kestrone discover --json) gives it.
      type: list
      elements: dict
      contains:
        path:
          description: C(wired) or C(wireless).
          type: str
        address:
          description: The board's IPv4 address.
          type: str
        mac:
          description: Its MAC address, twelve upper-case hexadecimal digits.
          type: str
        status:
          description: The printer's status text.
          type: str
        model:
          description: The printer model.
          type: str
        reachable:
          description: Whether the board answers at its own address.
          type: bool
        interfaceModel:
          description: The interface board's model.
          type: str
        foundThrough:
          description: The broadcast destination that found it; reach the board by MAC through it.
          type: str
    kestrone_dropped_datagrams:
      description: Answers the system dropped because the search's buffers were full (then boards may be missing).
      type: int
'''

import json

from ansible.module_utils.basic import AnsibleModule


def main():
    module = AnsibleModule(
        argument_spec=dict(
            kestrone=dict(type='str', default='kestrone'),
            subnets=dict(type='list', elements='str', default=[]),
            wait=dict(type='int'),
            settle=dict(type='int'),
            count=dict(type='int'),
            timeout=dict(type='int'),
        ),
        supports_check_mode=True,
    )
    program = module.get_bin_path(module.params['kestrone'], required=True)
    args = [program, 'discover', '--json']
    for subnet in module.params['subnets']:
        args += ['--subnet', subnet]
    for option in ('wait', 'settle', 'count', 'timeout'):
        if module.params[option] is not None:
            args += ['--' + option, str(module.params[option])]

    rc, out, err = module.run_command(args)
    if rc != 0:
        module.fail_json(msg=err.strip() or 'kestrone discover ended with status %d' % rc, rc=rc)
    try:
        found = json.loads(out)
    except ValueError:
        module.fail_json(msg='kestrone discover gave no JSON', stdout=out, stderr=err)
    for line in err.splitlines():
        if line.strip():
            module.warn(line.strip())
    module.exit_json(
        changed=False,
        ansible_facts=dict(
            kestrone_devices=found.get('devices', []),
            kestrone_dropped_datagrams=found.get('droppedDatagrams', 0),
        ),
    )


if __name__ == '__main__':
    main()
