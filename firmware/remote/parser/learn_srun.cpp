// Learn string and branch queries: answered by walking the keyword tree.
// Least form: nothing takes part yet, so a learn string is empty and a branch
// query answers nothing.
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/parse_tree_srun.h"

void CPSrun::doStarLRN(HeaderSrun*, GenericDriverSrun* driver, ParseStatusSrun& status)
{
    resetLearnHeader();
    status.setSuccess();
    if (tree != nullptr)
        tree->doStarLRN(this, driver, status);
}

BoolSrun CPSrun::executeLrnOrBQ(GenericDriverSrun*, IABSrun*, HeaderSrun*, ParseStatusSrun& status, LrnOrBQSrun)
{
    status.setSuccess();
    return FalseSrun;
}

void ParseTreeSrun::doStarLRN(CPSrun*, GenericDriverSrun*, ParseStatusSrun& status) { status.setSuccess(); }

BoolSrun ParseTreeNodeSrun::doStarLRN(CPSrun*, HeaderSrun*, GenericDriverSrun*, ParseStatusSrun& status)
{
    status.setSuccess();
    return FalseSrun;
}

BoolSrun ParseTreeNodeSrun::doBranchQuery(CPSrun*, HeaderSrun*, GenericDriverSrun*, ParseStatusSrun& status)
{
    status.setSuccess();
    return FalseSrun;
}
