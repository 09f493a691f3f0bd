# Wraps the lines of a program's --help that are longer than width (awk -v
# width=N), for the man page's preformatted blocks. A line of a table
# continues under its second column (the text after the first run of two or
# more spaces); an example command goes on after a backslash, as a shell
# takes it; the words that a line of prose cannot hold go on at the start
# of its next line, when that line is prose of the same indent.
function spaces(n, s) {
  s = ""
  while (n-- > 0) s = s " "
  return s
}
function indent_of(text) {
  match(text, /^ */)
  return RLENGTH
}
function is_table(text) {
  return match(substr(text, indent_of(text) + 1), /[^ ]  +[^ ]/)
}
function is_command(text) {
  return substr(text, indent_of(text) + 1, 11) == "lpt-eeprom "
}
function is_prose(text) {
  return text !~ /^ *$/ && !is_table(text) && !is_command(text)
}
# Prints text, wrapped; the words left over from a line of prose are kept in
# carry for the next line.
function wrap(line, indent, column, command, room, cut, head, tail) {
  if (length(line) <= width) { print line; return }
  indent = indent_of(line)
  column = indent
  if (is_table(line)) column = indent + RSTART + RLENGTH - 2
  # A first column too wide to leave room for the second: under the indent.
  if (column > width - 24) column = indent + 4
  command = is_command(line)
  if (command) column = indent + 4
  room = command ? width - 2 : width
  while (length(line) > room) {
    cut = room + 1
    while (cut > column + 1 && substr(line, cut, 1) != " ") cut--
    if (cut <= column + 1) {
      # One word longer than the room: break after it.
      cut = index(substr(line, room + 1), " ")
      if (cut == 0) break
      cut += room
    }
    head = substr(line, 1, cut - 1)
    sub(/ +$/, "", head)
    print head (command ? " \\" : "")
    tail = substr(line, cut + 1)
    sub(/^ +/, "", tail)
    if (is_prose(line)) {
      carry = tail
      carryIndent = indent
      return
    }
    line = spaces(column) tail
  }
  print line
}
{
  line = $0
  if (carry != "") {
    if (is_prose(line) && indent_of(line) == carryIndent) {
      sub(/^ +/, "", line)
      line = spaces(carryIndent) carry " " line
    } else {
      wrap(spaces(carryIndent) carry)
    }
    carry = ""
  }
  wrap(line)
}
END {
  while (carry != "") {
    line = spaces(carryIndent) carry
    carry = ""
    wrap(line)
  }
}
