#include "TableRecognitionModule.h"
