# lpt_windows_text(FROM TO): TO is FROM in Windows text conventions, CRLF
# line ends and UTF-8 with a byte-order mark (older Notepads read UTF-8
# without one as the local code page). Made again whenever FROM changes.
function(lpt_windows_text from to)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${from})
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  string(ASCII 239 187 191 bom)
  file(WRITE ${to} "${bom}${text}")
endfunction()
