#pragma once

#include "ui/widgets.h"
