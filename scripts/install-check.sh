#!/usr/bin/env bash
# Checks the install command the README gives, `cmake --install build`, as its users run it:
#   - into a prefix of one's own (--prefix): PREFIX/lib/vst3, PREFIX/lib/lv2 and PREFIX/bin;
#   - staged with DESTDIR: the same below DESTDIR;
#   - as a normal user with no prefix: the user's ~/.vst3, ~/.lv2 and ~/.local/bin, also when the
#     build was configured by root (run as root, it switches to the user nobody for this, and
#     installs from a copy nobody can read when the build lies where nobody may not go);
#   - as a normal user with --prefix: below the prefix.
# Each install must hold both bundles whole (the LV2 metadata as the build corrected it) and both
# programs, and put nothing anywhere else. No system folder is touched.
#
# usage: scripts/install-check.sh BUILD_FOLDER
# Exits 0 when all is well, 1 on a failure, 2 on wrong arguments and 77 (skipped) when the build
# has not made everything an install needs. Parts that need a second user are skipped, with a
# message, where there is none to switch to.
set -u

if (($# != 1)) || [[ ! -f "$1/cmake_install.cmake" ]]; then
    echo "usage: $0 BUILD_FOLDER (a configured build)" >&2
    exit 2
fi

build=$(cd "$1" && pwd)
vst3="$build/ZOLV_artefacts/Release/VST3/ZOLV.vst3"
lv2="$build/ZOLV_artefacts/Release/LV2/ZOLV.lv2"
for made in "$vst3" "$lv2" "$build/ZOLV_artefacts/Release/Standalone/ZOLV" "$build/zolv-render"; do
    if [[ ! -e "$made" ]]; then
        echo "install-check: skipped: $made is not built (bash scripts/build.sh)" >&2
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zolv-install-check.XXXXXX")
chmod 755 "$work"
build_manifest="$build/install_manifest.txt"
manifest=$build_manifest # the record of the install being checked
manifest_saved=""
if [[ -e "$build_manifest" ]]; then
    manifest_saved="$work/install_manifest.saved"
    cp -p "$build_manifest" "$manifest_saved"
fi

finish() {
    # The manifest is cmake's record of the last install: it is put back as it was.
    if [[ -n "$manifest_saved" ]]; then
        cp -p "$manifest_saved" "$build_manifest"
    else
        rm -f "$build_manifest"
    fi
    rm -rf "$work"
}
trap finish EXIT

fail() {
    echo "install-check: FAIL: $*" >&2
    exit 1
}

# installed_in VST3_FOLDER LV2_FOLDER BIN_FOLDER: both bundles whole, both programs runnable.
installed_in() {
    local vst3_folder=$1 lv2_folder=$2 bin_folder=$3
    diff -r "$vst3" "$vst3_folder/ZOLV.vst3" > /dev/null || fail "ZOLV.vst3 in $vst3_folder is not the built one"
    diff -r "$lv2" "$lv2_folder/ZOLV.lv2" > /dev/null || fail "ZOLV.lv2 in $lv2_folder is not the built one"
    grep -q 'rdfs:label "Kick" ;' "$lv2_folder/ZOLV.lv2/dsp.ttl" || fail "the installed dsp.ttl lacks the Mode scale points"
    grep -q 'foaf:mbox <mailto:' "$lv2_folder/ZOLV.lv2/dsp.ttl" || fail "the installed dsp.ttl lacks mailto:"
    for program in ZOLV zolv-render; do
        [[ -x "$bin_folder/$program" ]] || fail "no runnable $program in $bin_folder"
    done
}

# only_in FOLDER: everything installed lies below FOLDER (judged from cmake's manifest).
only_in() {
    local folder=$1
    [[ -s "$manifest" ]] || fail "cmake wrote no install manifest"
    if grep -v "^$folder/" "$manifest" | grep -q .; then
        fail "files installed outside $folder: $(grep -v "^$folder/" "$manifest" | head -n 3 | tr '\n' ' ')"
    fi
}

run_install() { # LOG, then the command
    local log=$1
    shift
    "$@" > "$log" 2>&1 || { cat "$log" >&2; fail "the install failed: $*"; }
}

# 1. A prefix of one's own.
mkdir -p "$work/home-prefix"
run_install "$work/prefix.log" env HOME="$work/home-prefix" cmake --install "$build" --prefix "$work/prefix"
installed_in "$work/prefix/lib/vst3" "$work/prefix/lib/lv2" "$work/prefix/bin"
only_in "$work/prefix"
echo "install-check: ok: --prefix puts everything below the prefix"

# 2. Staged: the default prefix below DESTDIR, whoever runs it.
mkdir -p "$work/home-stage"
run_install "$work/stage.log" env HOME="$work/home-stage" DESTDIR="$work/stage" cmake --install "$build"
installed_in "$work/stage/usr/local/lib/vst3" "$work/stage/usr/local/lib/lv2" "$work/stage/usr/local/bin"
only_in /usr/local # cmake records the paths below DESTDIR
[[ $(find "$work/stage" -mindepth 1 -maxdepth 1) == "$work/stage/usr" ]] || fail "DESTDIR holds more than usr/"
echo "install-check: ok: DESTDIR stages the system folders of the default prefix"

# readable_copy FOLDER: what `cmake --install` reads of the build and the sources, copied into
# FOLDER with its paths rewritten to the copies, for a user who may not enter the build's folder
# (a build below a home of mode 0700, as Debian makes them). Prints the copied build folder.
readable_copy() {
    local copy=$1 source artefact script
    source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
    [[ -n "$source" && -f "$source/cmake/InstallFolders.cmake" ]] || fail "cannot find the sources of $build"
    mkdir -p "$copy/build" "$copy/source/cmake"
    cp -p "$source/cmake/InstallFolders.cmake" "$copy/source/cmake/"
    for artefact in "$vst3" "$lv2" "$build/ZOLV_artefacts/Release/Standalone/ZOLV" "$build/zolv-render" "$build/manual"; do
        [[ -e "$artefact" ]] || continue
        mkdir -p "$copy/build/$(dirname "${artefact#"$build"/}")"
        cp -a "$artefact" "$copy/build/${artefact#"$build"/}"
    done
    script=$(< "$build/cmake_install.cmake")
    script=${script//"$build/"/"$copy/build/"}
    script=${script//"\"$build\""/"\"$copy/build\""}
    script=${script//"$source/cmake/"/"$copy/source/cmake/"}
    printf '%s\n' "$script" > "$copy/build/cmake_install.cmake"
    chmod -R a+rX "$copy"
    echo "$copy/build"
}

# can_install_as_user BUILD: the user of as_user can read what `cmake --install BUILD` reads.
can_install_as_user() {
    local from=$1 script
    script=$(grep -o '"[^"]*/cmake/InstallFolders.cmake"' "$from/cmake_install.cmake" | tr -d '"')
    "${as_user[@]}" test -r "$from/cmake_install.cmake" -a -r "$script" -a -r "$from/ZOLV_artefacts/Release/LV2/ZOLV.lv2/manifest.ttl"
}

# 3 and 4. A normal user: the user running this, or nobody when that is root.
as_user=()
install_from=$build
if [[ $(id -u) == 0 ]]; then
    if command -v setpriv > /dev/null && id nobody > /dev/null 2>&1 && getent group nogroup > /dev/null; then
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
        if ! can_install_as_user "$build"; then
            # The build lies where nobody may not go (below a home of mode 0700, as Debian makes
            # them): nobody installs from a copy of what the install reads, the same files.
            install_from=$(readable_copy "$work/readable") || exit 1
            if ! can_install_as_user "$install_from"; then
                echo "install-check: skipped the normal user's installs: the user nobody cannot read $build, nor a copy of it in $work (TMPDIR)" >&2
                exit 0
            fi
            echo "install-check: note: the user nobody cannot read $build; it installs from a copy in $work" >&2
        fi
        # A user who installs a build someone else configured needs to write cmake's record.
        manifest="$install_from/install_manifest.txt"
        touch "$manifest"
        chmod 666 "$manifest"
    else
        echo "install-check: skipped the normal user's installs: no setpriv, user nobody or group nogroup to switch to" >&2
        exit 0
    fi
fi

user_home="$work/user-home"
user_prefix="$work/user-prefix"
mkdir -p "$user_home" "$user_prefix"
[[ ${#as_user[@]} -gt 0 ]] && chown nobody:nogroup "$user_home" "$user_prefix"

run_install "$work/user.log" "${as_user[@]}" env HOME="$user_home" cmake --install "$install_from"
installed_in "$user_home/.vst3" "$user_home/.lv2" "$user_home/.local/bin"
only_in "$user_home"
echo "install-check: ok: a normal user installs into ~/.vst3, ~/.lv2 and ~/.local/bin"

run_install "$work/user-prefix.log" "${as_user[@]}" env HOME="$user_home" cmake --install "$install_from" --prefix "$user_prefix"
installed_in "$user_prefix/lib/vst3" "$user_prefix/lib/lv2" "$user_prefix/bin"
only_in "$user_prefix"
echo "install-check: ok: a normal user's --prefix wins over the home folders"
exit 0
