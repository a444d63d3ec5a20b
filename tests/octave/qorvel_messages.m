function m = qorvel_messages ()
  % Every message that qorvel raises, as Octave reports it after the prefix
  % "qorvel: " (Octave also drops a trailing newline). The field names are
  % those of the gateway's own list of messages.
  m.wrong_input_count = "Wrong number of inputs.";
  m.bad_rule = "Input 5 has to be either a string or empty.";
  m.bad_connectivity = "Input 4 has to be either a scalar double or empty.";
  m.bad_image = "Input 1 has to be a numeric 1D or 2D array.";
  m.too_many_dimensions = "Input 1. Data with more than two dimensions are not supported.";
  m.bad_attribute_name = "Input 2 has to be a string.";
  m.no_thresholds = "Input 3 has not to be empty.";
  m.unsupported_class = ["Data type not supported.\n Please convert the input data to either one of the " ...
                         "following types: uint8, int8, uint16, int16, uint32, int32, uint64, int64."];
  m.no_connectivity_rule = "This value of connectivity does not match any connectivity rule for 2d images.";
  m.unsupported_attribute = "Attribute not supported.";
  m.bad_thresholds = "Input 3 has to be a 1xN array of double.";
  m.bad_rule_value = "The filtering rule must be one of the following strings: 'min', 'max', 'direct', 'sub'.";
  % Limits of this implementation.
  m.image_too_large = "Input 1 is too large: at most 32765 rows and 32765 columns are supported.";
  m.too_many_thresholds = "Input 3 has too many values: at most 1073741823 thresholds are supported.";
  m.output_too_large = "The output array would be too large to be addressed.";
  m.out_of_memory = "Out of memory: the profile could not be computed.";
  m.internal_error = "Internal error: the computation raised an unexpected exception.";
endfunction
