# Start-up script of the real-time board: one call per line, in boot order.
semInitForQueueCheckLogMsg
dlLibInit
# Tasks created from here on start with the firmware's floating-point status.
overrideFPdefaults
# The time-base rate must be known before the first settling wait.
measurePPCtimebase
# Register layer and the stability wait, before any device is touched.
raxInit
initSysWaiter
# The NVRAM disk, before the database opens anything under /nvram.
nvram_initFileSys
# The acquisition co-processor link and the PCI acquisition interface, once the
# register layer is up.
acqProcInstall
paiInit
# Every device of the register layer from its table (the DAC chain, the trigger
# and demultiplexer registers at their power-on values).
raxInitializeDevices 0
# The calibration constants, once the IIC devices answer and before the
# acquisition side starts: the service banks from the board's EEPROM, the other
# banks from their files on the boot disk (a missing or damaged one back to
# factory and saved again); the banks it had to reset are marked in calConStatus.
calConStatus = cc_init 0
# The display controller's driver, once the PAI routes its interrupt and the
# device initialisation has written the controller's power-on values.
dsyInit
# The digitizer side: the acquisition-memory transfer lock and bounce buffers.
digitizerSetup
# The acquisition engine's parameters at their power-on values.
acqEngInit
# Parameter database: definition and factory files from the boot disk, current
# values from /nvram.
TmgrInit "C:/vxBoot"
# The up-data queues' senders, bound to the receivers TmgrInit published in
# "Map_Dll", before any producer sends a value up.
mapperUpQueuesInit
# Clients of the transaction manager create their queues once it exists: the
# host-link proxy, the repair console's sender. The host link runs over TCP
# (MVL_HOSTLINK_PORT), not the link devices.
connectSystem = 1
CvxProxyInit
# The GPIB interface's PCI device and interrupt, before the GPIB system starts.
gpibHwInitC
initRsiTMQueue
# Test signal of the simulated acquisitions.
initTestSig
# Rtl_Dll belongs to the real-time executive outside the firmware object; the
# calibration-constant, DSP and signal entries are added here as they arrive.
rtlDll = dlReg "Rtl_Dll", 4
dlAdd rtlDll, "dspWriteShort", dspWriteShort
dlAdd rtlDll, "dspReadShort", dspReadShort
# The calibration-constant store by name, for the calibration pseudo parameters.
dlAdd rtlDll, "cc_getFloat", cc_getFloat
dlAdd rtlDll, "cc_setFloat", cc_setFloat
dlAdd rtlDll, "cc_getLong", cc_getLong
dlAdd rtlDll, "cc_setLong", cc_setLong
dlAdd rtlDll, "cc_getUWord", cc_getUWord
dlAdd rtlDll, "cc_setUWord", cc_setUWord
dlAdd rtlDll, "cc_getWord", cc_getWord
dlAdd rtlDll, "cc_setWord", cc_setWord
dlAdd rtlDll, "cc_getBlock", cc_getBlock
dlAdd rtlDll, "cc_setBlock", cc_setBlock
dlAdd rtlDll, "cc_getSizeByString", cc_getSizeByString
dlAdd rtlDll, "cc_extendedCommit", cc_extendedCommit
# Hardware inventory (it sizes the DSP memories through Rtl_Dll), then the waveform
# memory sized from it.
hwAccount_init
# The GPIB system, once the inventory tells which trigger types the hardware
# offers: the keyword lists and the keyword tree of every remote command, the GPIB
# port's processor and driver, the operation-complete machine (before the power-up
# transaction's run/stop constraint marks its operation); then the "gpib" task,
# which takes its queue, puts the port on line and serves it.
GpibInit
gpibTaskSpawn
# The virtual GPIB channel: its task waits for the PC on the two link devices.
gpibIoInit "/dbios/GPIBIO", "/dbios/GPIBCTL"
# The terminal and the pipe: plain command text, each task waiting for its peer.
gpibTtyInit "/dbios/GPIBTTY"
gpibPipeInit "/dbios/GPIBPIPE", "/dbios/GPIBPIPE"
wfmMemInit 0
# The vertical signal paths, once the devices are initialised and the inventory
# is known: uncalibrated constants, each channel in its operating state.
vertInstall
# The vertical paths start uncalibrated: the banks' constants and statistics from
# their files again (checked by the store's initialisation above). The power-up
# transaction applies every channel's settings with them.
cc_restoreCons
cc_restoreStats
# Per-task memory partitions of every task group, before those tasks are created.
registerMemPartitionSizes 0x11131111
# The slot manager's control process on its own queue (slotMgr_env_mq), before any
# executor can ask it for a slot.
slotMgrStart
# The acquisition block's mapper area: its list, the map-layer helper and the list's
# "Map_Dll" entry (TmgrInit made the table), then the map layers' init entries.
initAcqMapper
trevanishMapInit
timeSyncMapInit
horizMapInit
trigMapInit
# The display area's list in "Map_Dll" and the display transform table; the math
# area's list.
dsyMapInit
mathMapperInit
# The utility area's list in "Map_Dll" and its cal/diag items.
utilMapInit
# The state-machine system: the power-up acknowledgement and the signal bridge's
# queue first, then sdtStart in a task of its own (the script goes on); the system
# initialisation process acknowledges once it runs.
initRtlPowerUpAck
creatRtlSignalingMsgQueue
taskSpawn "tSdtStart", 100, 8, 80000, sdtStart
waitForRtlPowerUpAck
# Init and hookup phases of the blocks' net managers, each acknowledged once all
# four are through: init binds each block's receiving records, hookup its mapper
# list and the receivers' consumer functions.
send_signal_systemInit
waitForRtlPowerUpAck
send_signal_systemHookup
waitForRtlPowerUpAck
# The map layers declare their items and subscribe their mapping functions before
# the power-up transaction; then the acquisition list is bound to its net manager.
trevanishMapHookup
zvhMapHookup
vertMapHookup
spcMapHookup
autosetMapHookup
timeSyncMapHookup
horizMapHookup
trigMapHookup
auxTrigMapHookup
hookupAcqMapper
# The display list afresh, bound to the display net manager, with its ten layers.
dsyMapHookup
# The math list afresh, bound to the math net manager, with its items and functions.
MathMeasMapHookup
# The utility list afresh, bound to the utility net manager, with its two layers.
utilMapHookup
# The code-body prototypes and the math and measurement libraries, before the
# store's clients may compile a definition.
MathMeasCreateTheMathandMeasurementLibraries
# Hookup phase of the store, once every client's init phase has run.
TmgrHookup 0
CvxProxyHookup
# The blocks' startup phase: the acquisition dispatcher is optimised and its
# executor started before the first mapping run reaches the block.
send_signal_systemStartup
waitForRtlPowerUpAck
startupAcqMapper
trevanishMapStartup
timeSyncMapStartup
horizMapStartup
trigMapStartup
MathMeasMapStartup
utilMapStartup
# The power-up sequence below has the acquisition hardware to itself: from here the
# acquisition block holds the power-up transaction's batches until it is over.
powerupDiagsAhead
# Startup phase: the mapper's change notification, then "tmgr" and "tmgrDBSave".
TmgrStartup
# The host link's reader; it answers the PC's power-up request only after tsComp.
CvxProxyStartup
# The vertical side sends each channel's default look-up-table block up once "tmgr"
# runs.
vertLutSourceStartup
# The power-up diagnostics and phase calibration, once the power-up transaction
# has mapped the cal/diag setting; the acquisitions start when they are over.
runPowerupDiags
# End of the script: tsComp stays the last call.
tsComp
