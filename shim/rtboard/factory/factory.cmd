# The production station's calibration of a new board, as the instrument ships:
# the calibration-constant store on a blank EEPROM and disk, the three factory
# calibrations passed, the service banks committed to the EEPROM, and the
# compensation banks saved under the service banks' tag.
semInitForQueueCheckLogMsg
dlLibInit
raxInit
initSysWaiter
nvram_initFileSys
acqProcInstall
paiInit
raxInitializeDevices 0
calConStatus = cc_init 0
cc_setUWord "CC_CVRCALSTAT", 2
cc_setUWord "CC_FREQCALSTAT", 2
cc_setUWord "CC_PULSECALSTAT", 2
factoryCommit = cc_extendedCommit
cc_saveBank 9
cc_saveBank 10
cc_saveBank 11
cc_saveBank 12
cc_saveBank 13
cc_saveBank 14
cc_saveBank 15
cc_saveBank 16
