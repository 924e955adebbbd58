#pragma once

#include <QString>

namespace telvorin {

// Where the name of a pressed button or of the row that ran is shown, large, for a second.
class OsdDisplay {
public:
    virtual ~OsdDisplay() = default;
    virtual void ShowText(const QString& text) = 0;
};

} // namespace telvorin
