#!/bin/bash
# Compiles through ccache: ccache-compile.sh <source dir> <build dir> <compiler> <arguments...>
#
# A precompiled header holds the absolute paths of the clone it was made in, so two clones never
# make the same one, and ccache, which hashes the header into every source that uses it, would
# miss for all of them in a clone in another folder. After making a precompiled header this writes
# <header>.sum, a digest of what it was made from (the compiler's arguments and every file it
# read) with the clone's paths taken out; test.sh has ccache hash that digest instead
# (pch_external_checksum).
#
# In depend mode (tools/build-env.sh) ccache hashes every file the compiler's dependency file names.
# For a source that loads a precompiled header those include CMake's wrapper of the header
# (cmake_pch.hxx and .cxx beside the .pch), which names the clone's absolute path; the header's
# digest already stands for them, so they are left out of such a source's hash. The header's own
# compile keeps them: a header made in one clone is no use in another.
source_dir=$1 build_dir=$2
shift 2

emits_pch=false output= depfile= loaded_pch=
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
    case ${args[i]} in
        -emit-pch) emits_pch=true ;;
        -include-pch) [[ ${args[i + 1]} == -Xclang ]] && loaded_pch=${args[i + 2]} || loaded_pch=${args[i + 1]} ;;
        -o) output=${args[i + 1]} ;;
        -MF) depfile=${args[i + 1]} ;;
    esac
done

if [[ $emits_pch == false && -n $loaded_pch ]]; then
    # ccache compares these with the dependency file's paths made relative to the build folder.
    wrapper=${loaded_pch%.pch}
    wrapper=${wrapper#"$build_dir"/}
    export CCACHE_IGNOREHEADERS="${CCACHE_IGNOREHEADERS:+$CCACHE_IGNOREHEADERS:}$wrapper:$wrapper.cxx"
fi
ccache "$@" || exit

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
