# Runs at install time (cmake --install), when the installation prefix is
# known: writes the desktop entry with the installed program in its Exec key and
# installs it into <prefix>/<datadir>/applications.
#
# Expects: PINDORY_BUNDLE_IDENTIFIER, PINDORY_DISPLAY_NAME, PINDORY_SUMMARY,
# PINDORY_BINDIR, PINDORY_DATADIR (each relative to the prefix or absolute),
# PINDORY_STAGING_DIR (where the entry is written before it is installed).

function(pindory_under_prefix out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# A desktop entry string value: backslash, newline, tab and return escaped.
function(pindory_string_value out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The Exec value that runs one program: quoted when the path holds a reserved
# character (with ", `, $ and \ escaped inside the quotes), % doubled, then
# escaped as a string value.
function(pindory_exec_value out program)
  set(argument "${program}")
  if(argument MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
    string(REPLACE "\\" "\\\\" argument "${argument}")
    string(REPLACE "\"" "\\\"" argument "${argument}")
    string(REPLACE "`" "\\`" argument "${argument}")
    string(REPLACE "$" "\\$" argument "${argument}")
    set(argument "\"${argument}\"")
  endif()
  string(REPLACE "%" "%%" argument "${argument}")
  pindory_string_value(argument "${argument}")
  set(${out} "${argument}" PARENT_SCOPE)
endfunction()

pindory_under_prefix(bindir "${PINDORY_BINDIR}")
pindory_under_prefix(datadir "${PINDORY_DATADIR}")
pindory_exec_value(exec "${bindir}/pindory")
pindory_string_value(name "${PINDORY_DISPLAY_NAME}")
pindory_string_value(summary "${PINDORY_SUMMARY}")

set(entry "${PINDORY_STAGING_DIR}/${PINDORY_BUNDLE_IDENTIFIER}.desktop")
file(WRITE "${entry}" "[Desktop Entry]
Type=Application
Name=${name}
Comment=${summary}
Exec=${exec}
Icon=${PINDORY_BUNDLE_IDENTIFIER}
Terminal=false
NoDisplay=false
Categories=Utility;
")
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${entry}")
