# Start-up script of the real-time board: one call per line, in boot order.
semInitForQueueCheckLogMsg
