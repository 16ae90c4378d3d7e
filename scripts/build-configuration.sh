# shellcheck shell=bash disable=SC2034 # (its variables are for the scripts that source it)
# Sourced by the scripts that configure build trees (run.sh, test.sh, bench.sh): what every tree
# is configured with, and the release tree's own settings. run.sh and test.sh (and bench.sh)
# configure the release tree alike, so that whichever comes second builds only what changed (a
# flag that only one of them gave, such as warnings as errors, would change nearly every compile
# command and rebuild the whole tree).
tree_configuration=(-G Ninja -DVELMORA_WERROR=ON)
release_tree=build/release
release_configuration=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
