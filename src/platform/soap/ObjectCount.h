#pragma once
// Called as each contract object, decimal and date-time is made (+1) and freed (-1). The
// library's definition does nothing; tests link their own, which counts
// (tests/soap/LiveObjects.h), in place of it, so the leak checks cost the product nothing.

namespace soap {

void countObject(int delta);

}  // namespace soap
