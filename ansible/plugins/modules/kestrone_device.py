#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (C) NORVA. All rights reserved.
"""Sets one printer interface board to the wanted settings with kestrone set."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: kestrone_device
short_description: Set one printer interface board to the wanted settings
version_added: "3.30.0"
description:
  - Reads one interface board with the installed C(kestrone set) on the managed host and
    writes the settings given where they differ from what the board holds. A board that
    holds every value given already is not written to, and its configuration window is
    not opened (so the password is not tried either); the task then reports no change.
  - Only the settings given change; the others stay as the board holds them. The values
    are checked by the rules of the window program's settings pages, and a refused value
    fails the task with that page's message before anything is written.
  - A change of TCP/IP or wireless settings restarts the board; the task waits for the
    restart (20 seconds) and finds the board again by its MAC address.
  - The password, the new password, the passphrase and the WEP keys are handed to
    C(kestrone) on its standard input (C(--secrets-file -)), never on its command line,
    and are never shown; the results and the diff show C(********) for each.
extends_documentation_fragment:
  - norva.kestrone.kestrone
options:
  mac:
    description:
      - The board's MAC address (twelve hexadecimal digits, with or without separators),
        reached through the broadcast destination C(via). A board addressed by MAC keeps
        being found after its address changed, so this is the target for an address plan.
      - One of C(mac), C(address) and C(port) is required.
    type: str
  via:
    description:
      - The destination through which a board given by C(mac) is reached, e.g. the
        directed broadcast of its subnet or the C(foundThrough) of M(norva.kestrone.kestrone_facts).
        The command's default is 255.255.255.255.
    type: str
  address:
    description:
      - The board's IPv4 address.
    type: str
  port:
    description:
      - A local port, C(usb:NAME) or C(com:N), as C(kestrone ports) lists them.
    type: str
  baud:
    description: The serial line's speed, for a C(com:N) port.
    type: int
  parity:
    description: The serial line's parity, for a C(com:N) port.
    type: str
    choices: [none, odd, even]
  flow:
    description: The serial line's flow control, for a C(com:N) port.
    type: str
    choices: [none, rts-cts, dtr-dsr, xon-xoff]
  find_via:
    description:
      - Where the board is looked for by MAC after its restart (C(--find-via)); the
        command's default is the directed broadcast of the subnet the board is on after
        the write, or with C(mac) the C(via) destination.
    type: str
  timeout:
    description: Seconds each answer is waited for (C(--timeout)).
    type: int
  retry:
    description: How often each request is sent (C(--retry)).
    type: int
  method:
    description: How the board gets its address.
    type: str
    choices: [manual, auto, dhcp, bootp, rarp]
  ip:
    description: The fixed address (with C(method=manual), or when the board is in manual mode).
    type: str
  mask:
    description: The subnet mask.
    type: str
  gateway:
    description: The default gateway, C(0.0.0.0) for none.
    type: str
  apipa:
    description: A link-local address when no server answers (automatic methods).
    type: bool
  ping:
    description: Accept an address set by ping.
    type: bool
  location:
    description: The location text (by C(address) or C(port) only).
    type: str
  admin:
    description: The administrator text (by C(address) or C(port) only).
    type: str
  model_name:
    description:
      - The model name, only where the settings window offers it (an interface board
        addressed and answering at its address without the extended identity block).
    type: str
  mode:
    description: The wireless mode.
    type: str
    choices: [adhoc, infrastructure]
  ssid:
    description: The wireless network's name.
    type: str
  channel:
    description: The wireless channel (ad hoc).
    type: int
  security:
    description: The wireless security.
    type: str
    choices: [none, wep, wpa]
  key_length:
    description: The WEP key length in bits.
    type: int
    choices: [64, 128]
  key_index:
    description: The WEP key in use, 1 to 4.
    type: int
  wep_hex:
    description: The WEP keys are given as hexadecimal digits.
    type: bool
    default: false
  auth:
    description: The WEP authentication.
    type: str
    choices: [open, shared]
  tx_rate:
    description: The transmit rate's number.
    type: int
  rts:
    description: RTS on or off.
    type: bool
  rts_threshold:
    description: The RTS threshold.
    type: int
  fragment:
    description: Fragmentation on or off.
    type: bool
  fragment_threshold:
    description: The fragmentation threshold.
    type: int
  power_save:
    description: Power management on or off.
    type: bool
  roaming:
    description: Roaming on or off.
    type: bool
  roaming_density:
    description: The roaming density.
    type: int
    choices: [0, 1, 2]
  password:
    description:
      - The board's current administrator password. Not needed in check mode.
    type: str
  new_password:
    description:
      - The password the board keeps afterwards. The board does not tell its password,
        so a new password other than C(password) counts as a change on every run; give
        it in a task of its own, run when the password is to change.
    type: str
  passphrase:
    description:
      - The pre-shared key (with C(security=wpa)). Written on every run, as the board
        does not tell the one it holds.
    type: str
  wep_key1:
    description: WEP key 1 (text, or hexadecimal digits with C(wep_hex)); written on every run.
    type: str
  wep_key2:
    description: WEP key 2.
    type: str
  wep_key3:
    description: WEP key 3.
    type: str
  wep_key4:
    description: WEP key 4.
    type: str
notes:
  - Supports check mode (C(kestrone set --dry-run)), which reads the board and writes
    nothing, and diff mode, which shows each setting touched before and after.
  - The board's request is answered from the managed host's networks; run the task where
    the board is reached (a shop's computer), not on the controller.
author:
  - NORVA
'''

EXAMPLES = r'''
- name: Give a board its fixed address, found by its MAC
  norva.kestrone.kestrone_device:
    mac: "00:80:92:11:22:33"
    via: 192.168.10.255
    method: manual
    ip: 192.168.10.21
    mask: 255.255.255.0
    gateway: 192.168.10.1
    password: "{{ vault_board_password }}"

- name: Name the location of a board reached at its address
  norva.kestrone.kestrone_device:
    address: 192.168.10.21
    location: Till 1
    password: "{{ vault_board_password }}"

- name: Every board found in the shop from the shop's address plan
  norva.kestrone.kestrone_device:
    mac: "{{ item.mac }}"
    via: "{{ item.foundThrough }}"
    method: manual
    ip: "{{ address_plan[item.mac] }}"
    mask: "{{ shop_mask }}"
    gateway: "{{ shop_gateway }}"
    password: "{{ vault_board_password }}"
  loop: "{{ kestrone_devices | selectattr('mac', 'in', address_plan) }}"
  loop_control:
    label: "{{ item.mac }}"
'''

RETURN = r'''
target:
  description: The board as it was addressed.
  returned: always
  type: str
  sample: "00:80:92:11:22:33"
mac:
  description: Its MAC address, twelve upper-case hexadecimal digits (empty when it was not read).
  returned: always
  type: str
  sample: "008092112233"
before:
  description:
    - Each setting touched as the board held it, named as the option of C(kestrone set)
      (C(ip), C(ssid), C(key-index), ...); secrets as C(********).
  returned: always
  type: dict
  sample: {"ip": "192.168.10.200", "mask": "255.255.255.0"}
after:
  description: Each setting touched as it is written (in check mode, as it would be).
  returned: always
  type: dict
  sample: {"ip": "192.168.10.21", "mask": "255.255.255.0"}
secrets_changed:
  description: Each secret given and whether it is (in check mode, would be) written.
  returned: always
  type: dict
  sample: {"password": false}
message:
  description: The result's message, or what was refused.
  returned: always
  type: str
  sample: "The device has been updated."
found_at:
  description: Where the board answered after its restart; null when it was not looked for.
  returned: always
  type: str
reachable:
  description: Whether it answers at its own address after the restart; null when it was not looked for.
  returned: always
  type: bool
status:
  description:
    - The exit status of C(kestrone set) - 0 done, 1 the board failed, 2 a refused value
      or usage, 3 written but not found again, 4 the board refused the password.
  returned: always
  type: int
'''

import json

from ansible.module_utils.basic import AnsibleModule

MASK = '********'
# What each exit status of kestrone set other than 0 says.
FAILURES = {
    1: 'the board failed',
    2: 'refused',
    3: 'written, but not found again after its restart',
    4: 'the board refused the password',
}

# Module option, kestrone set option, the option's entry in the argument_spec; a bool is given as on|off.
SETTINGS = [
    ('method', '--method', dict(type='str', choices=['manual', 'auto', 'dhcp', 'bootp', 'rarp'])),
    ('ip', '--ip', dict(type='str')),
    ('mask', '--mask', dict(type='str')),
    ('gateway', '--gateway', dict(type='str')),
    ('apipa', '--apipa', dict(type='bool')),
    ('ping', '--ping', dict(type='bool')),
    ('location', '--location', dict(type='str')),
    ('admin', '--admin', dict(type='str')),
    ('model_name', '--model-name', dict(type='str')),
    ('mode', '--mode', dict(type='str', choices=['adhoc', 'infrastructure'])),
    ('ssid', '--ssid', dict(type='str')),
    ('channel', '--channel', dict(type='int')),
    ('security', '--security', dict(type='str', choices=['none', 'wep', 'wpa'])),
    ('key_length', '--key-length', dict(type='int', choices=[64, 128])),
    ('key_index', '--key-index', dict(type='int')),
    ('auth', '--auth', dict(type='str', choices=['open', 'shared'])),
    ('tx_rate', '--tx-rate', dict(type='int')),
    ('rts', '--rts', dict(type='bool')),
    ('rts_threshold', '--rts-threshold', dict(type='int')),
    ('fragment', '--fragment', dict(type='bool')),
    ('fragment_threshold', '--fragment-threshold', dict(type='int')),
    ('power_save', '--power-save', dict(type='bool')),
    ('roaming', '--roaming', dict(type='bool')),
    ('roaming_density', '--roaming-density', dict(type='int', choices=[0, 1, 2])),
]
# The target's and the run's options other than the target itself.
COMMAND_OPTIONS = [
    ('via', '--via', dict(type='str')),
    ('baud', '--baud', dict(type='int')),
    ('parity', '--parity', dict(type='str', choices=['none', 'odd', 'even'])),
    ('flow', '--flow', dict(type='str', choices=['none', 'rts-cts', 'dtr-dsr', 'xon-xoff'])),
    ('find_via', '--find-via', dict(type='str')),
    ('timeout', '--timeout', dict(type='int')),
    ('retry', '--retry', dict(type='int')),
]
# Module option, line name of kestrone's secrets file.
SECRETS = [
    ('password', 'password'), ('new_password', 'new-password'), ('passphrase', 'passphrase'),
    ('wep_key1', 'wep-key1'), ('wep_key2', 'wep-key2'), ('wep_key3', 'wep-key3'), ('wep_key4', 'wep-key4'),
]


def argument_spec():
    options = dict(
        kestrone=dict(type='str', default='kestrone'),
        mac=dict(type='str'),
        address=dict(type='str'),
        port=dict(type='str'),
        wep_hex=dict(type='bool', default=False),
    )
    for option, _flag, option_spec in COMMAND_OPTIONS + SETTINGS:
        options[option] = option_spec
    for option, _line in SECRETS:
        options[option] = dict(type='str', no_log=True)
    return options


def command_line(module, program):
    """kestrone set's arguments: the target, the settings, never a secret."""
    p = module.params
    args = [program, 'set']
    if p['mac']:
        args += ['--mac', p['mac']]
    else:
        args.append(p['address'] or p['port'])
    for option, flag, option_spec in COMMAND_OPTIONS + SETTINGS:
        value = p[option]
        if value is not None:
            args += [flag, ('on' if value else 'off') if option_spec['type'] == 'bool' else str(value)]
    if p['wep_hex']:
        args.append('--wep-hex')
    args += ['--secrets-file', '-', '--json', '--quiet']
    if module.check_mode:
        args.append('--dry-run')
    return args


def secrets_input(module):
    """The secrets as the named lines of kestrone's secrets file, for its standard input."""
    lines = []
    for option, line in SECRETS:
        value = module.params[option]
        if value is None:
            continue
        if '\n' in value or '\r' in value:
            module.fail_json(msg='%s holds a line break, which no board takes' % option)
        lines.append('%s=%s' % (line, value))
    # A comment when no secret is given: kestrone reads its standard input all the same,
    # which must never be the module's own.
    return '\n'.join(lines) or '# no secret given'


def diff_text(settings, secrets_changed, side):
    text = ''
    for name, value in settings.items():
        if side == 'after' and secrets_changed.get(name):
            value = MASK + ' (written)'
        text += '%s: %s\n' % (name, value)
    return text


def main():
    module = AnsibleModule(
        argument_spec=argument_spec(),
        required_one_of=[('mac', 'address', 'port')],
        mutually_exclusive=[('mac', 'address', 'port')],
        required_by=dict(via='mac'),
        supports_check_mode=True,
    )
    program = module.get_bin_path(module.params['kestrone'], required=True)
    args = command_line(module, program)
    rc, out, err = module.run_command(args, data=secrets_input(module))

    try:
        result = json.loads(out)[0]
    except (ValueError, IndexError, KeyError, TypeError):
        module.fail_json(msg=err.strip() or 'kestrone set ended with status %d and gave no result' % rc, rc=rc)

    before = result.get('before') or {}
    after = result.get('after') or {}
    secrets_changed = result.get('secretsChanged') or {}
    report = dict(
        changed=bool(result.get('changed')),
        target=result.get('target', ''),
        mac=result.get('mac', ''),
        before=before,
        after=after,
        secrets_changed=secrets_changed,
        message=result.get('message', ''),
        found_at=result.get('foundAt'),
        reachable=result.get('reachable'),
        status=rc,
    )
    if module._diff:
        header = report['target'] + (' (%s)' % report['mac'] if report['mac'] else '')
        report['diff'] = dict(
            before_header=header, after_header=header,
            before=diff_text(before, secrets_changed, 'before'),
            after=diff_text(after, secrets_changed, 'after'),
        )
    if rc != 0:
        what = FAILURES.get(rc, 'kestrone set ended with status %d' % rc)
        module.fail_json(msg='%s: %s: %s' % (report['target'], what, report['message']), **report)
    module.exit_json(**report)


if __name__ == '__main__':
    main()
