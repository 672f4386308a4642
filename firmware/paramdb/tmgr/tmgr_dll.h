// Publishes the transaction manager's table "Tmgr_Dll" (27 names).
#pragma once

void tmgrRegisterWithPhoneBook();
