#pragma once

// The kind of the selected object.
enum QVSelectedObjectType : int {
  SELECTED_OBJECT_NONE = 0,
  SELECTED_OBJECT_SHAPE = 1,
  SELECTED_OBJECT_TEXT = 2,
  SELECTED_OBJECT_CAMERA = 3,
  SELECTED_OBJECT_SYMBOL = 6,
};
