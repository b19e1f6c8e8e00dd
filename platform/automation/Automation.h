#pragma once

// Everything a program needs to use or serve automation objects; each header says how.

#include "automation/Collection.h"      // 1-based string collections
#include "automation/ConnectionPoint.h" // events
#include "automation/CreateObject.h"    // creation by ProgID or class identifier
#include "automation/Dispatch.h"        // late-bound calls, DispatchObject
#include "automation/TypeInfo.h"        // type descriptions
#include "automation/Variant.h"         // values
