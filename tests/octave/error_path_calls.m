function error_path_calls (iterations, side)
  % error_path_calls (ITERATIONS, SIDE)
  %
  % ITERATIONS rounds of calls that end in every message of qorvel, and of
  % valid calls, on a SIDE x SIDE uint16 image. The messages come from every
  % stage of a call: the checks before anything is built, the checks after
  % the image is converted and the output created (connectivity, attribute,
  % thresholds), the rule refused inside the engine once the first tree and
  % its attributes are built, and the output that the host cannot allocate.
  % Each call must end as expected. The leak checks run this loop and compare
  % what is left after different numbers of rounds; memory running out inside
  % the computation needs address-space limits and has test_out_of_memory.m.
  m = qorvel_messages ();
  I = uint16 (mod ((1:side)' * (1:side), 97));
  L = [2 5 11];
  huge_output = {zeros(256, 256, "int64"), "a", 1:(2^30 - 1)};  % 2^50 bytes
  calls = {
    {I},                                         m.wrong_input_count
    {I, "a", L, 4, "min", 6},                    m.wrong_input_count
    {I, "a", L, 4, 5},                           m.bad_rule
    {I, "a", L, int32(8)},                       m.bad_connectivity
    {{1}, "a", L},                               m.bad_image
    {zeros(2, 2, 2, "int8"), "a", L},            m.too_many_dimensions
    {I, 5, L},                                   m.bad_attribute_name
    {I, "a", []},                                m.no_thresholds
    {double(I), "a", L},                         m.unsupported_class
    {zeros(32766, 1, "uint8"), "a", L},          m.image_too_large
    {I, "a", 1:2^30},                            m.too_many_thresholds
    {I, "a", L, 6},                              m.no_connectivity_rule
    {I, ["area" char(0)], L, NaN},               m.no_connectivity_rule
    {I, "xyz", L},                               m.unsupported_attribute
    {I, "s", int32(L)},                          m.bad_thresholds
    {I, "d", [L; L]},                            m.bad_thresholds
    {I, "a", L, 8, "Min"},                       m.bad_rule_value
    {I, "i", [0.1 0.2], 4, "subtractive"},       m.bad_rule_value
    huge_output,                                 "allocation"
    {I, "a", L, 8, "max"},                       ""
    {I, "d", L},                                 ""
    {I, "i", [0.05 0.2], 4, "direct"},           ""
    {I, "s", [1 4], 8},                          ""
  };
  for k = 1:iterations
    for c = 1:rows (calls)
      [args, expected] = calls{c, :};
      check_call (args, expected, size (I), m);
    endfor
  endfor
endfunction

function check_call (args, expected, extent, m)
  err = [];
  q = [];
  evalc ("try, q = qorvel (args{:}); catch err, end");  % the rule echo is not wanted here
  if (isempty (expected))
    assert (isempty (err), "qorvel (%s) failed: %s", args{2}, message_of (err));
    assert (isequal (size (q), [extent, 2 * numel(args{3}) + 1]));
  elseif (strcmp (expected, "allocation"))
    % Octave raises its own message; a host whose allocation returns null gets ours.
    message = message_of (err);
    assert (! isempty (regexp (message, '^qorvel: failed to allocate \d+ bytes of memory$', "once"))
            || strcmp (message, ["qorvel: " m.out_of_memory]),
            "expected the output to be refused, got: %s", message);
  else
    assert (message_of (err), ["qorvel: " expected]);
  endif
endfunction

function message = message_of (err)
  message = "(no error)";
  if (! isempty (err))
    message = err.message;
  endif
endfunction
