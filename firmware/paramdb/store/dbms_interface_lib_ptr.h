// The one database object of the firmware, made by the transaction manager's init.
#pragma once

class dbmsDbObject;

extern dbmsDbObject* DbmsInterfaceLibPtr;
