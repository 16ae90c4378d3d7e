# Lists the skipped tests of CTest's log (Testing/Temporary/LastTest.log), one line each with
# GoogleTest's reason: "<file>:<line>: Skipped", then the message's lines, up to an empty line,
# GoogleTest's next line ("[  SKIPPED ] ..."), the trace of the scopes it skipped in ("Google Test
# trace:", a place and a name per scope), the next skip or the end of the test's output. A
# test of a program run in parts (several cases in one CTest test, whose brief output names no
# case) is named with the part and the place where the case skipped. With -v fields=1 each line
# is instead the test, the place (parts only, else empty) and the reason, separated by tabs.
function listed(inPart) {
    if (!reading) return
    reading = 0
    inPart = test ~ /\/part-[0-9]+-of-[0-9]+$/
    if (reason == "") reason = "(no reason given)"
    if (fields) printf "%s\t%s\t%s\n", test, inPart ? place : "", reason
    else printf "%s%s: %s\n", test, inPart ? " (" place ")" : "", reason
}
/^[0-9]+\/[0-9]+ Test: / {
    listed()
    test = $0
    sub(/^[0-9]+\/[0-9]+ Test: /, "", test)
    next
}
/^[^ ].*:[0-9]+: Skipped$/ {
    listed()
    place = $0
    sub(/: Skipped$/, "", place)
    sub(/^.*\//, "", place)
    reading = 1
    reason = ""
    next
}
reading && (/^$/ || /^\[/ || /^Google Test trace:$/ || /^<end of output>$/) { listed(); next }
reading { reason = reason (reason == "" ? "" : " ") $0 }
END { listed() }
