#include "display/dsy_tx_fields.h"

DsyTxField DsyTxFields[DSY_TX_VIEWS][DSY_TX_WAVEFORMS];

void dsyInitDsyTxFields()
{
    for (auto& view : DsyTxFields)
        for (DsyTxField& field : view)
            field = DsyTxField{400.0, 1.0, 500.0, 1.0, 0.0, 0.0};
}
