# SPDX-License-Identifier: MIT
# Writes OUTPUT, a C++ source with the bytes of each probe of PROBES
# (PROBE_DIR/NAME.COM) for dos_probe_images.h.
set(text "// Written by the build from the assembled probes (embed_probes.cmake).\n")
string(APPEND text "#include \"dos_probe_images.h\"\n\nnamespace kronvel::dos_probes {\nnamespace {\n\n")
set(entries "")
foreach(probe IN LISTS PROBES)
  string(TOUPPER ${probe} name)
  file(READ ${PROBE_DIR}/${name}.COM hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND text "constexpr uint8_t k_${probe}[${size}] = {\n    ${bytes}};\n\n")
  string(APPEND entries "    {\"${name}.COM\", k_${probe}},\n")
endforeach()
string(APPEND text "constexpr DosProbeImage kImages[] = {\n${entries}};\n\n}  // namespace\n\n")
string(APPEND text "std::span<const DosProbeImage> DosProbeImages() { return kImages; }\n\n")
string(APPEND text "}  // namespace kronvel::dos_probes\n")
file(WRITE ${OUTPUT} "${text}")
