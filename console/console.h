// Everything a program of the pair includes from the layer.
#pragma once
#include "console/backend.h"
#include "console/helpers.h"
#include "console/teletype.h"
#include "console/vio.h"
