# Debug sections are written compressed, by the compiler and again by the linker. Every test
# program of a build folder carries the whole plug-in, so uncompressed debug info alone would fill
# gigabytes per folder; debuggers and the sanitizers' symbolizers read the compressed sections.
add_compile_options(-gz)
add_link_options(-gz)
