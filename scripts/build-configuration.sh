# shellcheck shell=bash disable=SC2034 # (its variables are for the scripts that source it)
# Sourced by the scripts that configure build trees (run.sh, test.sh, bench.sh, fuzz.sh): what
# every tree is configured with, the release tree's own settings, and how a tree is configured and
# built. run.sh and test.sh (and bench.sh) configure the release tree alike, so that whichever
# comes second builds only what changed (a flag that only one of them gave, such as warnings as
# errors, would change nearly every compile command and rebuild the whole tree).
tree_configuration=(-G Ninja -DVELMORA_WERROR=ON)
release_tree=build/release
release_configuration=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)

# The folders of PATH by their real paths, so that CMake names a tree's compilers where they are.
# A PATH with /bin before /usr/bin (setpriv --reset-env's and su's: /usr/local/bin:/bin:/usr/bin),
# where /bin is a link to usr/bin (Debian 12), would give a tree /bin/clang++; clang finds the C++
# headers from the folder it was started from, so its dependency lists name them as
# /bin/../lib/gcc/x86_64-linux-gnu/12/../../../../include/c++/12/..., which ninja shortens as text
# to /include/c++/12/..., a path that does not exist: every object would compile again at every
# build. The same programs are found in the same order; an entry that is no folder, or not an
# absolute path, stays as it is.
real_path_folders() {
    local rest="$1:" entry real result=""
    while [ -n "$rest" ]; do
        entry=${rest%%:*}
        rest=${rest#*:}
        if ! [[ $entry == /* && -d $entry ]] || ! real=$(realpath -- "$entry"); then
            real=$entry
        fi
        result+=":$real"
    done
    printf '%s\n' "${result#:}"
}
PATH=$(real_path_folders "$PATH")
export PATH

# Path $1 with its folder's real path (as it is when it names no folder that exists).
in_real_folder() {
    local folder
    folder=$(dirname -- "$1")
    if [[ $1 == /* && -d $folder ]] && folder=$(realpath -- "$folder"); then
        printf '%s/%s\n' "${folder%/}" "$(basename -- "$1")"
    else
        printf '%s\n' "$1"
    fi
}

# configure_tree DIR [NAME=VALUE...] [CMAKE OPTION...]: configures build tree DIR from the
# current folder (cmake -S . -B DIR) with the options, the variables set in CMake's environment.
# A compiler that CC or CXX names by its path (here or in the environment) is named in its
# folder's real path too. A tree configured before under such a PATH keeps its compiler's path,
# since CMake takes a tree's compiler once, and a compiler given anew would have CMake delete the
# cache and drop the options given with it: such a tree is configured afresh (--fresh, from the
# options given), saying so, and every object of it compiles again.
configure_tree() {
    local dir=$1 settings=() fresh=() name value compiler
    shift
    while [[ ${1:-} =~ ^[A-Z_]+= ]]; do
        settings+=("$1")
        shift
    done
    for name in CC CXX; do
        value=${!name:-}
        for compiler in "${settings[@]}"; do
            if [[ $compiler == "$name="* ]]; then value=${compiler#*=}; fi
        done
        # The compiler's path, then any flags CMake takes with it.
        compiler=${value%% *}
        if [[ $compiler == /* ]]; then
            settings+=("$name=$(in_real_folder "$compiler")${value#"$compiler"}")
        fi
    done
    while read -r compiler; do
        if [ "$(in_real_folder "$compiler")" != "$compiler" ]; then
            echo "== $dir names its compiler as $compiler, not by the folder's real path: configured afresh" >&2
            fresh=(--fresh)
            break
        fi
    done < <(sed -n 's/^CMAKE_\(C\|CXX\)_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt" 2>/dev/null)
    env "${settings[@]}" cmake "${fresh[@]}" -S . -B "$dir" "$@"
}

# build_tree DIR [TARGET...]: builds the targets of tree DIR (all without any) on every core, then
# once more with the compiler cache's results set aside (CCACHE_RECACHE), which compiles only what
# the first build left out of date: nothing, unless a compiler cache filled by clang started as
# /bin/clang++ gave an object the dependency list of such a compile (ccache's key holds the
# compiler's name and file, not its folder), which would have it compile again at every build.
# Compiled so, it gets its own list, and the cache's result is replaced. (ninja's dry run cannot
# tell what is out of date here: the check of the CMake files' globbed folders has it take the
# build files for out of date, and it stops there.)
build_tree() {
    local dir=$1 targets=() again
    shift
    if (($#)); then targets=(--target "$@"); fi
    cmake --build "$dir" -j "$(nproc)" "${targets[@]}" || return
    if ! again=$(CCACHE_RECACHE=1 cmake --build "$dir" -j "$(nproc)" "${targets[@]}" 2>&1); then
        printf '%s\n' "$again"
        return 1
    fi
    if grep -qE ' Building (C|CXX) object ' <<<"$again"; then
        printf '%s\n' "$again"
        echo "== $dir: what its build left out of date was compiled again, without the compiler cache's results" >&2
    fi
}
