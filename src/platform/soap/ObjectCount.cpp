#include "soap/ObjectCount.h"

namespace soap {

void countObject(int) {}

}  // namespace soap
