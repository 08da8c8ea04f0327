// ERichDocError lives with the platform layer so every layer raises the same class.
#pragma once

#include "platform/RVError.h"
