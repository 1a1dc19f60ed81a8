#!/bin/bash
# Compiles through ccache: ccache-compile.sh <source dir> <build dir> <compiler> <arguments...>
#
# A precompiled header holds the absolute paths of the clone it was made in, so two clones never
# make the same one, and ccache, which hashes the header into every source that uses it, would
# miss for all of them in a clone in another folder. After making a precompiled header this writes
# <header>.sum, a digest of what it was made from (the compiler's arguments and every file it
# read) with the clone's paths taken out; test.sh has ccache hash that digest instead
# (pch_external_checksum).
source_dir=$1 build_dir=$2
shift 2
ccache "$@" || exit

emits_pch=false output= depfile=
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
    case ${args[i]} in
        -emit-pch) emits_pch=true ;;
        -o) output=${args[i + 1]} ;;
        -MF) depfile=${args[i + 1]} ;;
    esac
done
[[ $emits_pch == true && -n $output && -f $depfile ]] || exit 0

without_clone_paths() {
    sed -e "s|$build_dir|<build>|g" -e "s|$source_dir|<source>|g"
}
# Every file the header was read from, once; escaped spaces stay inside their path.
read_files=$(sed -e '1s/^[^:]*://' -e 's/\\$//' -e 's/\\ /\x01/g' "$depfile" | tr ' ' '\n' \
    | sed '/^$/d' | tr '\001' ' ' | sort -u)
{
    printf '%s\n' "${args[@]}"
    # The system's headers are hashed as they are; the clone's own files, some of them generated
    # with absolute paths in them, without those paths.
    grep '^/usr/' <<< "$read_files" | xargs -r -d '\n' sha256sum
    grep -v '^/usr/' <<< "$read_files" | while IFS= read -r file; do
        echo "$(without_clone_paths < "$file" | sha256sum)  $file"
    done
} | without_clone_paths | sha256sum > "$output.sum.tmp" && mv "$output.sum.tmp" "$output.sum"
