// Save and load handlers: placeholders until the preset transfers land.
#include "app/RequestDispatcher.h"

namespace orvanta {

void RequestDispatcher::savePresets() {}
void RequestDispatcher::saveBankB() {}
void RequestDispatcher::loadPresets() {}
void RequestDispatcher::loadBankB() {}
void RequestDispatcher::loadWavetables() {}

}  // namespace orvanta
