# Puts the generated identifier enums (ENUMS) in place of the marker line of the
# type library's source (IN), writing OUT.
file(READ ${IN} idl)
file(READ ${ENUMS} enums)
string(REPLACE "    // @ISDB_ID_ENUMS@\n" "${enums}" idl "${idl}")
file(WRITE ${OUT}.tmp "${idl}")
file(RENAME ${OUT}.tmp ${OUT})
