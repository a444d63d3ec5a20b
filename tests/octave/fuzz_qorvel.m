function fuzz_qorvel (seed, calls, trace)
  % fuzz_qorvel (SEED, CALLS)
  % fuzz_qorvel (SEED, CALLS, true)   also prints every call before making it
  %
  % Makes CALLS random calls of qorvel, reproducible from SEED, that mix every
  % kind of input: all classes, sparse, complex, empty, N-D, oversized and
  % tiny arrays, special doubles, 0 to 7 inputs, 0 to 3 requested outputs and
  % mutated names and rules. A model of the checks and their order predicts
  % each call's outcome, which must be met exactly: the message (and the rule
  % echo), or a profile of the input's class and size whose middle plane is
  % the input, whose min-tree planes lie between the input and its maximum
  % and whose max-tree planes between its minimum and the input, and which
  % equals the brute-force reference on small images. A crash ends octave-cli
  % with a failure status; it recurs with the same seed, and TRACE shows the
  % call that causes it.
  if (nargin < 3)
    trace = false;
  endif
  crash_dumps_octave_core (false);
  rand ("state", seed);
  m = qorvel_messages ();
  have_reference = exist ("qorvel_reference") == 3;
  outcomes = struct ();
  failures = {};
  slowest = "";
  slowest_seconds = 0;
  referenced = 0;
  resident_at_start = resident_megabytes ();
  started = tic ();
  for k = 1:calls
    [args, nout] = random_call ();
    if (trace)
      printf ("call %d: %s\n", k, describe_call (args, nout));
      fflush (stdout);
    endif
    expected = predict (args, nout, m);
    call_started = tic ();
    [message, printed, q] = call_qorvel (args, nout);
    seconds = toc (call_started);
    if (seconds > slowest_seconds)
      slowest_seconds = seconds;
      slowest = sprintf ("call %d: %s", k, describe_call (args, nout));
    endif
    [problem, compared] = judge (expected, message, printed, q, args, have_reference);
    referenced += compared;
    if (isempty (problem))
      outcomes = tally (outcomes, expected.outcome);
    else
      outcomes = tally (outcomes, "FAILED");
      if (numel (failures) < 20)
        failures{end+1} = sprintf ("seed %d call %d: %s\n  %s", seed, k, describe_call (args, nout), problem);
      endif
    endif
  endfor
  elapsed = toc (started);

  printf ("fuzz: seed %d, %d calls in %.1f s, %d profiles equal to the reference%s\n", seed, calls, elapsed,
          referenced, ifelse_text (have_reference, "", " (qorvel_reference not found)"));
  printf ("  resident size: %.0f MB at the start, %.0f MB at the end\n", resident_at_start, resident_megabytes ());
  printf ("  slowest: %.3f s, %s\n", slowest_seconds, slowest);
  names = sort (fieldnames (outcomes));
  for i = 1:numel (names)
    printf ("  %8d  %s\n", outcomes.(names{i}), names{i});
  endfor
  if (! isempty (failures))
    printf ("%s\n", failures{:});
    error ("fuzz: %d of %d calls did not behave as predicted", outcomes.FAILED, calls);
  endif
endfunction

% ---------------------------------------------------------------------------
% Making the call

% The message without the "qorvel: " prefix ("" when the call succeeds; host
% messages keep their own text), what the call printed, and its result.
function [message, printed, q] = call_qorvel (args, nout)
  err = [];
  q = [];
  clear ans;
  switch (nout)
    case 0
      printed = evalc ("try, qorvel (args{:}); catch err, end");
      if (exist ("ans", "var"))
        q = ans;
      endif
    case 1
      printed = evalc ("try, q = qorvel (args{:}); catch err, end");
    case 2
      printed = evalc ("try, [q, q2] = qorvel (args{:}); catch err, end");
    otherwise
      printed = evalc ("try, [q, q2, q3] = qorvel (args{:}); catch err, end");
  endswitch
  message = "";
  if (! isempty (err))
    message = err.message;
    prefix = "qorvel: ";
    if (strncmp (message, prefix, numel (prefix)))
      message = message(numel (prefix) + 1:end);
    endif
  endif
endfunction

% ---------------------------------------------------------------------------
% The model: the outcome that the checks, taken in their order, give a call.

function e = predict (args, nout, m)
  e = struct ("outcome", "", "message", "", "echo", "", "success", false);
  n = numel (args);
  if (n == 1 || n == 2 || n > 5)
    e = fails (e, m, "wrong_input_count");
    return;
  endif
  if (n == 0)
    % The usage text, and no output for an assignment to take.
    e.outcome = "usage";
    e.echo = "usage";
    host = {"", "value on right hand side of assignment is undefined", "element number 1 undefined in return list"};
    e.message = host{min (nout, 2) + 1};
    return;
  endif

  rule = "";
  if (n == 5 && ! mx_is_empty (args{5}))
    if (! ischar (args{5}))
      e = fails (e, m, "bad_rule");
      return;
    endif
    rule = text_of (args{5});
    e.echo = ["Filtering Rule: " rule "\n"];
  endif
  conn = 0;
  if (n >= 4 && ! mx_is_empty (args{4}))
    c = args{4};
    if (! (isa (c, "double") && numel (c) == 1))
      e = fails (e, m, "bad_connectivity");
      return;
    endif
    conn = truncated_to_int32 (real (full (c)));
  endif
  I = args{1};
  if (mx_is_empty (I) || ! (isnumeric (I) || islogical (I)))
    e = fails (e, m, "bad_image");
    return;
  elseif (ndims (I) > 2)
    e = fails (e, m, "too_many_dimensions");
    return;
  elseif (mx_is_empty (args{2}) || ! ischar (args{2}))
    e = fails (e, m, "bad_attribute_name");
    return;
  elseif (mx_is_empty (args{3}))
    e = fails (e, m, "no_thresholds");
    return;
  elseif (! isinteger (I))
    e = fails (e, m, "unsupported_class");
    return;
  elseif (rows (I) > 32765 || columns (I) > 32765)
    e = fails (e, m, "image_too_large");
    return;
  endif
  L = args{3};
  N = prod (builtin ("size", L)(2:end));
  if (N > 1073741823)
    e = fails (e, m, "too_many_thresholds");
    return;
  endif
  planes = 2 * N + 1;
  bytes = numel (I) * planes * bytes_per_element (I);
  if (bytes > 2^47)
    % Beyond any process's address space: the host refuses the output.
    e.outcome = "output_allocation_failed";
    e.message = "allocation";
    return;
  endif
  if (! any (conn == [0 4 8]))
    e = fails (e, m, "no_connectivity_rule");
    return;
  endif
  [attribute, default_rule] = attribute_of (text_of (args{2}));
  if (isempty (attribute))
    e = fails (e, m, "unsupported_attribute");
    return;
  endif
  if (! (isa (L, "double") && rows (L) == 1 && ! issparse (L)))
    e = fails (e, m, "bad_thresholds");
    return;
  endif
  if (isempty (rule))
    rule = default_rule;
  endif
  if (! any (strcmp (rule, {"min", "max", "direct", "sub"})))
    e = fails (e, m, "bad_rule_value");
    return;
  endif

  e.success = true;
  e.outcome = ["profile_" attribute];
  e.size = [rows(I), columns(I), planes];
  e.class = class (I);
  e.attribute = attribute;
  e.rule = rule;
  e.conn = max (conn, 4);
  e.thresholds = real (L(:)');
  if (nout >= 2)
    e.message = "element number 2 undefined in return list";
  endif
endfunction

% Emptiness as the plug-in sees it: classes may overload isempty.
function yes = mx_is_empty (x)
  yes = builtin ("isempty", x);
endfunction

function e = fails (e, m, name)
  e.outcome = name;
  e.message = m.(name);
endfunction

% What the plug-in reads of a character array: its characters in storage
% order, up to the first character 0.
function t = text_of (s)
  t = s(:)';
  stop = find (t == char (0), 1);
  if (! isempty (stop))
    t = t(1:stop - 1);
  endif
endfunction

function c = truncated_to_int32 (x)
  if (x > -2147483649 && x < 2147483648)
    c = fix (x);
  else
    c = -2^31;
  endif
endfunction

function [attribute, default_rule] = attribute_of (name)
  table = {"a", "area", "min"; "area", "area", "min"; "d", "diagonal", "min"; "diagonal", "diagonal", "min";
           "i", "inertia", "sub"; "inertia", "inertia", "sub"; "s", "std", "sub"; "std", "std", "sub"};
  row = find (strcmp (name, table(:, 1)), 1);
  attribute = "";
  default_rule = "";
  if (! isempty (row))
    [attribute, default_rule] = table{row, 2:3};
  endif
endfunction

function b = bytes_per_element (I)
  b = numel (typecast (zeros (1, 1, class (I)), "uint8"));
endfunction

% The thresholds as the attribute's value type holds them, for the reference.
function T = exact_thresholds (attribute, L)
  switch (attribute)
    case "area"
      T = zeros (size (L));
      fits = abs (L) < 2^63;  % false for NaN
      T(fits) = mod (fix (L(fits)), 2^32);
    case "diagonal"
      T = L;
    otherwise
      T = double (single (L));
  endswitch
endfunction

% ---------------------------------------------------------------------------
% Judging a call against the prediction: "" when it behaved as predicted.

function [problem, compared] = judge (e, message, printed, q, args, have_reference)
  problem = "";
  compared = false;
  if (strcmp (e.message, "allocation"))
    if (isempty (regexp (message, '^failed to allocate \d+ bytes of memory$', "once"))
        && ! strcmp (message, qorvel_messages ().out_of_memory))
      problem = sprintf ("message [%s], expected an allocation failure", message);
    endif
    return;
  endif
  if (! strcmp (message, e.message))
    problem = sprintf ("message [%s], expected [%s]", message, e.message);
    return;
  endif
  if (strcmp (e.echo, "usage"))
    if (! strncmp (printed, " Qorvel - Sinopsys\n", 19) || sum (printed == "\n") != 31)
      problem = sprintf ("printed [%s], expected the usage text", printed);
    endif
    return;
  endif
  if (! strcmp (printed, e.echo))
    problem = sprintf ("printed [%s], expected [%s]", printed, e.echo);
    return;
  endif
  if (e.success && isempty (message))
    [problem, compared] = judge_profile (e, q, args{1}, have_reference);
  endif
endfunction

function [problem, compared] = judge_profile (e, q, I, have_reference)
  problem = "";
  compared = false;
  N = (e.size(3) - 1) / 2;
  if (! strcmp (class (q), e.class) || ! isequal (size (q), e.size))
    problem = sprintf ("returned %s %s, expected %s %s", class (q), mat2str (size (q)), e.class, mat2str (e.size));
  elseif (! isequal (q(:, :, N + 1), I))
    problem = "the middle plane is not the input";
  elseif (! all ((q(:, :, 1:N) >= I & q(:, :, 1:N) <= max (I(:)))(:)))
    problem = "a min-tree plane leaves the range from the input to its maximum";
  elseif (! all ((q(:, :, N + 2:end) <= I & q(:, :, N + 2:end) >= min (I(:)))(:)))
    problem = "a max-tree plane leaves the range from the input's minimum to the input";
  elseif (have_reference && numel (I) <= 64 && N <= 8)
    T = exact_thresholds (e.attribute, e.thresholds);
    expected = qorvel_reference (I, e.attribute, T, e.conn, e.rule);
    compared = isequal (q, expected);
    if (! compared)
      problem = sprintf ("the profile differs from the reference (%s, c%d, %s, %s)", e.attribute, e.conn, e.rule,
                         mat2str (T, 17));
    endif
  endif
endfunction

% ---------------------------------------------------------------------------
% Random calls

function [args, nout] = random_call ()
  nout = pick_weighted ([30 50 10 10]) - 1;
  if (rand () < 0.005)
    args = huge_output_call ();
    return;
  endif
  counts = [0 1 2 3 4 5 6 7];
  n = counts(pick_weighted ([2 3 3 30 27 29 3 3]));
  makers = {@random_image, @random_name, @random_thresholds, @random_connectivity, @random_rule, ...
            @random_anything, @random_anything};
  args = cell (1, n);
  for i = 1:n
    args{i} = makers{i} ();
  endfor
endfunction

% A valid image and a number of thresholds whose output no address space
% holds (at least 2^50 bytes).
function args = huge_output_call ()
  c = pick (integer_classes ());
  width = bytes_per_element (zeros (1, c));
  I = zeros (512, ceil (2^11 / width), c);
  args = {I, pick({"a", "d", "i", "s"}), 1:randi([2^29, 2^30 - 1])};
  if (rand () < 0.5)
    args{end+1} = pick ({4, 8, 6, NaN});
  endif
endfunction

function c = integer_classes ()
  c = {"int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64"};
endfunction

function I = random_image ()
  r = rand ();
  if (r < 0.72)
    I = integer_image (pick (integer_classes ()), random_shape ());
  elseif (r < 0.735)
    % The largest extents.
    I = integer_image (pick (integer_classes ()), pick ({[32765 1], [1 32765], [32765 2], [2 32765]}));
  elseif (r < 0.75)
    % Just beyond them, also for the classes that are refused first.
    I = zeros (pick ({[32766 1], [1 32766], [32766 3], [2 32766], [40000 1]}),
               pick ([integer_classes(), {"double", "logical"}]));
  else
    I = random_anything ();
  endif
endfunction

function s = random_shape ()
  switch (pick_weighted ([70 10 10 10]))
    case 1
      s = randi (8, 1, 2);
    case 2
      s = [1, randi(300)];
    case 3
      s = [randi(300), 1];
    otherwise
      s = randi ([16 64], 1, 2);
  endswitch
endfunction

function I = integer_image (c, shape)
  n = prod (shape);
  switch (randi (3))
    case 1
      % A few levels, the class's extremes among them.
      levels = unique ([intmin(c), intmin(c) + 1, 0, 1, 2, 3, intmax(c) - 1, intmax(c)]);
      I = levels(randi (numel (levels), shape));
    case 2
      % Plateaus.
      I = cast (randi ([0 4], shape), c);
    otherwise
      % Any bit pattern.
      bytes = uint8 (randi ([0 255], 1, n * bytes_per_element (zeros (1, c))));
      I = reshape (typecast (bytes, c), shape);
  endswitch
endfunction

function L = random_thresholds ()
  switch (pick_weighted ([72 5 3 20]))
    case 1
      L = threshold_row (randi (pick ({1, 3, 6, 9})));
    case 2
      % One row in more than two dimensions: its columns are A*B.
      extent = randi (3, 1, 2);
      L = reshape (threshold_row (prod (extent)), [1 extent]);
    case 3
      % More thresholds than 2N+1 planes can count; a range holds no data.
      L = 1:pick ({2^30, 2^30 + 1, 2^31, 2^32, 2^32 + 1, 2^33 + 7});
    otherwise
      L = random_anything ();
  endswitch
endfunction

function L = threshold_row (n)
  special = [0, -0, 1, 2, 3, 0.5, -0.7, -1, -2.5, 2.9, 0.1, NaN, Inf, -Inf, realmin, realmin / 2^20, 4.9e-324, ...
             -4.9e-324, realmax, -realmax, 1e19, -1e19, 2^32 + 5, 4294967295.9, 4294967296.7, 2^63, -2^63, 1e39, ...
             -1e39, 2^24 + 1, 3.4028235e38, 3.4028236e38];
  L = zeros (1, n);
  for i = 1:n
    switch (randi (4))
      case 1
        L(i) = pick (num2cell (special));
      case 2
        L(i) = randi ([0 70]);
      case 3
        L(i) = rand () * 12;
      otherwise
        L(i) = rand () * 0.6;
    endswitch
  endfor
  if (n > 0 && rand () < 0.05)
    L = L + 1i * rand (1, n);
  elseif (n > 0 && rand () < 0.05)
    L = 1:n;  % a range
  endif
endfunction

function c = random_connectivity ()
  switch (pick_weighted ([60 25 15]))
    case 1
      c = pick ({4, 8, 0, [], 4.9, 8.2, 0.4, -0.7, -0, 4.9e-324, sparse(8), sparse(0), 4 + 3i, zeros(0, 1), ...
                 int8([]), {}, zeros(1, 1, 1) + 8});
    case 2
      c = pick ({6, -4, 1, 3.99, 7.999, -8, NaN, Inf, -Inf, 1e10, -1e10, 2^31, -2^31, -2^31 - 1, -2147483648.5, ...
                 2^31 + 4, 2^32 + 4, 2^32 + 8, realmax, -realmax, sparse(6), 6 + 4i, 0 + 8i});
    otherwise
      c = random_anything ();
  endswitch
endfunction

function r = random_rule ()
  rules = {"min", "max", "direct", "sub"};
  switch (pick_weighted ([60 10 20 10]))
    case 1
      r = pick (rules);
    case 2
      r = pick ({"", [], zeros(0, 3), {}, zeros(1, 0, "int8"), struct([]), char(zeros(0, 0, 2))});
    case 3
      r = mutate (pick (rules));
    otherwise
      r = random_anything ();
  endswitch
endfunction

function s = random_name ()
  names = {"a", "area", "d", "diagonal", "i", "inertia", "s", "std"};
  switch (pick_weighted ([70 22 8]))
    case 1
      s = pick (names);
    case 2
      s = mutate (pick (names));
    otherwise
      s = random_anything ();
  endswitch
endfunction

% A text changed the way a caller gets it wrong, or in a way the plug-in must
% read exactly (characters 0, per-cent signs, matrices of characters).
function s = mutate (s)
  switch (randi (14))
    case 1
      s = upper (s);
    case 2
      i = randi (numel (s));
      s(i) = upper (s(i));
    case 3
      s = [s " "];
    case 4
      s = [" " s];
    case 5
      s = s(1:end - 1);
    case 6
      s = [s char(randi ([1 255]))];
    case 7
      s = [s char(0) pick({"x", "min", "%s"})];
    case 8
      s = [char(0) s];
    case 9
      s = [s pick({"%s", "%d", "%%", "%n", "%s%s%s%s%s%s"})];
    case 10
      s = repmat (s, 1, randi (3) + 1);
    case 11
      s = repmat ("x", 1, randi (5000));
    case 12
      s = char (randi ([1 255], 1, randi (12)));
    case 13
      s = [s; s];
    otherwise
      s = reshape ([s s], 1, numel (s), 2);
  endswitch
endfunction

% Any value at all, of every class and many shapes.
function x = random_anything ()
  switch (randi (31))
    case 1
      x = rand (randi (3), randi (3));
    case 2
      x = single (rand (1, randi (3)));
    case 3
      x = rand (1, randi (3)) > 0.5;
    case 4
      x = "abc";
    case 5
      x = {1, "a"};
    case 6
      x = struct ("a", {1, 2});
    case 7
      x = @sin;
    case 8
      x = [1 + 2i, 3];
    case 9
      x = sparse ([1 0 3]);
    case 10
      x = sparse ([true false; false true]);
    case 11
      x = zeros (pick ({[0 0], [0 3], [3 0], [1 0], [0 1], [1 0 2], [0 1 1 0]}), pick (integer_classes ()));
    case 12
      x = zeros (pick ({[0 0], [0 3], [1 0 2]}));
    case 13
      x = zeros (pick ({[2 2 2], [1 1 1 2], [2 1 3], [1 1 1 1 2]}), pick (integer_classes ()));
    case 14
      x = zeros (2, 2, 1, pick (integer_classes ()));  % trailing singleton: two dimensions
    case 15
      x = 1:5;
    case 16
      x = struct ([]);
    case 17
      x = {};
    case 18
      x = true (2, 2, 2);
    case 19
      x = int32 (randi (9, 1, randi (3)));
    case 20
      x = single ([1 + 1i, 2]);
    case 21
      x = NaN;
    case 22
      x = pick ({Inf, -Inf, -0, 4.9e-324, realmax});
    case 23
      x = "";
    case 24
      x = char (zeros (1, 3));
    case 25
      x = integer_image (pick (integer_classes ()), randi (4, 1, 2));
    case 26
      x = sparse (randi (2) - 1);
    case 27
      x = eye (1, 3);  % a diagonal matrix
    case 28
      x = find ([1 0 1 1]);  % an index vector
    case 29
      x = containers.Map ();  % a classdef object whose isempty is true
    case 30
      x = -(1:3);  % a range with a negative increment
    otherwise
      x = {};
      x(3) = {@cos};
  endswitch
endfunction

function x = pick (c)
  x = c{randi (numel (c))};
endfunction

function i = pick_weighted (weights)
  i = find (rand () * sum (weights) < cumsum (weights), 1);
endfunction

function s = tally (s, name)
  if (isfield (s, name))
    s.(name)++;
  else
    s.(name) = 1;
  endif
endfunction

function mb = resident_megabytes ()
  status = fileread ("/proc/self/status");
  at = strfind (status, "VmRSS:");
  mb = sscanf (status(at + 6:end), "%d", 1) / 1024;
endfunction

function t = ifelse_text (condition, yes, no)
  if (condition)
    t = yes;
  else
    t = no;
  endif
endfunction

% ---------------------------------------------------------------------------
% Describing a call, to reproduce it

function t = describe_call (args, nout)
  parts = cellfun (@describe, args, "UniformOutput", false);
  t = sprintf ("%d outputs, qorvel(%s)", nout, strjoin (parts, ", "));
endfunction

function t = describe (x)
  shape = regexprep (mat2str (size (x)), '[\[\]]', "");
  shape = strrep (shape, " ", "x");
  t = sprintf ("%s%s%s %s", ifelse_text (issparse (x), "sparse ", ""),
               ifelse_text (isnumeric (x) && iscomplex (x), "complex ", ""), class (x), shape);
  if ((isnumeric (x) || islogical (x)) && numel (x) <= 12 && ndims (x) == 2)
    t = [t " " mat2str(full (x), 17)];
  elseif (ischar (x) && numel (x) <= 40 && all (x(:) >= 32 & x(:) < 127))
    t = [t " '" x(:)' "'"];
  elseif (ischar (x) && numel (x) <= 40)
    t = [t " " mat2str(double (x(:)'))];
  elseif (isa (x, "function_handle"))
    t = [t " " func2str(x)];
  endif
endfunction
