#include "probe/CurrentProbe.h"

#include "common/Text.h"

namespace olvex::probe {

void CURRENTPROBE::BuildDescription()
{
    QByteArray description;
    if (!TypeText_.isEmpty())
        description += "LK" + TypeText_;
    if (text::parseLocaleFloat(FwVersionText_).value_or(0.0) > 0.0)
        description += " - FW version" + FwVersionText_;
    if (!ProductCode_.isEmpty())
        description += " - Product code " + ProductCode_;
    if (!HwRevisionText_.isEmpty())
        description += " - Hw revision " + HwRevisionText_;
    Description_ = description;
}

double CURRENTPROBE::FWPartialVersionNumber() const
{
    // Not strtod: the application object sets the process locale from the
    // user's environment, and the reference file writes "." always.
    return text::leadingCNumber(FWPartialVersion_);
}

} // namespace olvex::probe
