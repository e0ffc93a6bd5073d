#!/usr/bin/env bash
# The Ansible collection as Ansible's own tools see it:
#
#   collection_check.sh COLLECTION_DIR PROJECT_VERSION
#
# - its version is the project's (3.30 gives 3.30.0);
# - ansible-test sanity, with the tests it runs without downloading anything (those that
#   need a virtual environment of their own fetch pip from the network, which the tests
#   never reach: ansible-doc, import, pep8, pylint, validate-modules, yamllint and the
#   like; the steps below stand in for them);
# - ansible-galaxy builds it and installs the tarball, ansible-doc shows each module with
#   its options, examples and return values, and lists both;
# - the plugins compile and pass pycodestyle (ansible-test's pep8 line length); the YAML files pass
#   yamllint; the example playbook passes ansible-playbook --syntax-check and ansible-lint
#   (production profile).
set -euo pipefail
collection=$1 project_version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/collectioncheck.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home ANSIBLE_HOME=$work/home/.ansible ANSIBLE_LOCAL_TEMP=$work/tmp ANSIBLE_NOCOLOR=1
export PYTHONPYCACHEPREFIX=$work/pycache  # nothing written into the source tree
mkdir -p "$HOME"
fail() { echo "collection check: $*" >&2; exit 1; }

wanted=$project_version
[[ $wanted =~ ^[0-9]+\.[0-9]+$ ]] && wanted=$wanted.0
version=$(sed -n 's/^version: *//p' "$collection/galaxy.yml")
[[ $version == "$wanted" ]] || fail "galaxy.yml gives version '$version', the project $project_version ($wanted)"

tree=$work/ansible_collections/norva/kestrone
mkdir -p "$(dirname "$tree")"
cp -r "$collection" "$tree"
(cd "$tree" && ansible-test sanity --python "$(python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')" \
    --skip-test ansible-doc --skip-test import --skip-test pep8 --skip-test pslint --skip-test pylint \
    --skip-test validate-modules --skip-test yamllint --skip-test changelog --skip-test runtime-metadata \
    --skip-test shellcheck) || fail "ansible-test sanity found faults"

ansible-galaxy collection build "$collection" --output-path "$work" >/dev/null
ansible-galaxy collection install -p "$work/installed" "$work/norva-kestrone-$version.tar.gz" >/dev/null 2>&1
export ANSIBLE_COLLECTIONS_PATH=$work/installed
modules=(kestrone_facts kestrone_device)
listed=$(ansible-doc -t module --list norva.kestrone)
for module in "${modules[@]}"; do
    grep -q "^norva.kestrone.$module " <<<"$listed" || fail "ansible-doc --list does not show $module"
    doc=$(ansible-doc -t module "norva.kestrone.$module" 2>&1) || fail "ansible-doc $module: $doc"
    for part in "OPTIONS" "EXAMPLES:" "RETURN VALUES:"; do
        grep -q "^$part" <<<"$doc" || fail "ansible-doc $module shows no $part"
    done
done
for source in "$collection"/plugins/*/*.py; do
    python3 -m py_compile "$source"
    pycodestyle --max-line-length 160 --ignore E402,W503,W504,E741 "$source"  # ansible-test's pep8 settings
done

yamllint -d '{extends: default, rules: {line-length: {max: 120}}}' \
    "$collection/galaxy.yml" "$collection/meta" "$collection/examples"
(cd "$collection/examples" && ansible-playbook -i inventory.yml --syntax-check shop_boards.yml >/dev/null)
(cd "$collection/examples" && ansible-lint --offline -p --profile production shop_boards.yml)
echo "collection check: passed"
